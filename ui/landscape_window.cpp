/*
 * Keeps the dots of the run and a view frame, and turns changes of them into two requests: a heat
 * map from worker_, through askForLandscape, and a whole picture from pictures_, through redraw.
 * The workers' callbacks only post calls through threadCalls_: takePicture puts the heat map into
 * scene_ and asks for another picture, takeShown stores the finished image, and paintEvent draws
 * that. The timers askLater_ and describeLater_ hold back landscapes and accessible descriptions
 * that would follow too closely. While the window is hidden both requests return at once, so
 * showEvent makes them again.
 */
#include "ui/landscape_window.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/benchmarks.h"
#include "engine/generation.h"
#include "output/number_format.h"
#include "ui/landscape_scene.h"
#include "ui/palette_colours.h"
#include "ui/program_identity.h"

namespace corvane {

namespace {

// A wheel step or a + or - zooms this much.
constexpr double kZoomStep = 1.25;
// An arrow key moves the view this share of the plot.
constexpr double kPanShare = 0.1;
// Follow the Swarm leaves this share of the span round the particles.
constexpr double kFollowMargin = 0.08;
// While it follows, the landscape is drawn this share of the view wider on
// every side.
constexpr double kFollowedRoom = 0.25;
// The plot shows a tenth of Max. Pos. each way.
constexpr double kPlotZoom = 10.0;

// Four significant digits: the title is read from afar, the labels of the
// main window give every digit.
QString shortNumber(double value, char separator) {
    // With four digits 'g' turns to an exponent from 10000 up: 12346 reads 1.235e+04, or 1,235e+04
    // with a comma.
    QString text = QString::number(value, 'g', 4);
    text.replace(QLatin1Char('.'), QLatin1Char(separator));
    return text;
}

// Null before the first run as well as for a function findFunction does not know, so callers test
// one pointer for both.
const BenchmarkFunction* functionOf(const std::optional<SwarmParams>& run) {
    return run ? findFunction(run->funType) : nullptr;
}

}  // namespace

LandscapeWindow::LandscapeWindow(char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window),
      separator_(decimalSeparator),
      menu_(this),
      worker_([this] { threadCalls_.post([this] { takePicture(); }); }),
      pictures_([this] { threadCalls_.post([this] { takeShown(); }); }) {
    setObjectName(QStringLiteral("frmLandscape"));
    setWindowTitle(QStringLiteral("%1 Landscape").arg(programName()));
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // widget each time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(360, 270);
    resize(1024, 720);
    paintFromPalette(*this, QPalette::Window);
    scene_.decimalSeparator = decimalSeparator;
    // Single shot matters: askForLandscape and describe read an active timer as "one is already
    // waiting", which a repeating timer would make true for good.
    askLater_.setSingleShot(true);
    connect(&askLater_, &QTimer::timeout, this, [this] { askForLandscape(); });
    describeLater_.setSingleShot(true);
    connect(&describeLater_, &QTimer::timeout, this, [this] {
        // Restarted here too, so that the next interval counts from this late description.
        sinceDescribed_.start();
        setAccessibleDescription(description());
    });
    setUpMenu();
    refreshScene();
    setAccessibleDescription(description());
}

// The action goes into the menu and onto the window itself: the window's copy is what lets the
// shortcut work while the menu is closed. The menu owns the action, so the pointer returned is
// good as long as the window.
QAction* LandscapeWindow::addEntry(const QString& text, const QKeySequence& shortcut,
                                   std::function<void()> triggered) {
    QAction* entry = menu_.addAction(text);
    entry->setShortcut(shortcut);
    entry->setShortcutContext(Qt::WindowShortcut);
    entry->setShortcutVisibleInContextMenu(true);
    connect(entry, &QAction::triggered, this, std::move(triggered));
    addAction(entry);
    return entry;
}

void LandscapeWindow::setUpMenu() {
    // Measured from the plot's corner, as zoomBy expects, and worked out when the entry is used,
    // since the plot changes with the window's size.
    const auto centre = [this] { return plotRect().center() - plotRect().topLeft(); };
    // setShortcuts replaces the shortcut addEntry set, so Key_Plus is named again; Key_Equal lets
    // + work without Shift where the two share a key.
    addEntry(QStringLiteral("Zoom In"), QKeySequence(Qt::Key_Plus), [this, centre] {
        zoomBy(kZoomStep, centre());
    })->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
    addEntry(QStringLiteral("Zoom Out"), QKeySequence(Qt::Key_Minus),
             [this, centre] { zoomBy(1.0 / kZoomStep, centre()); });
    addEntry(QStringLiteral("Whole Range"), QKeySequence(Qt::Key_0), [this] { showWholeRange(); });
    addEntry(QStringLiteral("Plot's View"), QKeySequence(Qt::Key_P), [this] { showPlotsView(); });
    // Qt flips the check mark before it sends triggered, so isChecked() is already the new state.
    // setChecked in stopFollowing sends no triggered and so does not come back here.
    followAction_ = addEntry(QStringLiteral("Follow the Swarm"), QKeySequence(Qt::Key_F), [this] {
        follow_ = followAction_->isChecked();
        if (follow_) {
            fitSwarm();
        }
    });
    followAction_->setCheckable(true);
    menu_.addSeparator();
    personalBestsAction_ = addEntry(QStringLiteral("Show Personal Bests"), QKeySequence(Qt::Key_B),
                                    [this] { redraw(); });
    personalBestsAction_->setCheckable(true);
    personalBestsAction_->setChecked(true);
    menu_.addSeparator();
    addEntry(QStringLiteral("Copy Picture"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
             [this] { QGuiApplication::clipboard()->setImage(picture()); });
    addEntry(QStringLiteral("Save Picture..."), QKeySequence(Qt::CTRL | Qt::Key_S),
             [this] { savePicture(); });
    menu_.addSeparator();
    addEntry(QStringLiteral("Full Screen"), QKeySequence(Qt::Key_F11),
             [this] { isFullScreen() ? showNormal() : showFullScreen(); });
    addEntry(QStringLiteral("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });

    // From the keyboard the menu opens over the plot.
    auto* open = new QAction(this);
    open->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    open->setShortcutContext(Qt::WindowShortcut);
    connect(open, &QAction::triggered, this,
            [this] { menu_.popup(mapToGlobal(plotRect().center().toPoint())); });
    addAction(open);
}

void LandscapeWindow::generationShown(const SwarmParams& params, LandscapeDots dots, int generation,
                                      const GenerationSummary& summary) {
    // Compared before run_ is overwritten. A view the user chose outlasts a new run unless the
    // function or maxP differs.
    const bool newRange = !run_ || run_->funType != params.funType || run_->maxP != params.maxP;
    run_ = params;
    dimension_ = params.dimension;
    scene_.dots = std::move(dots);
    // Set after the move, which replaces the whole of scene_.dots.
    scene_.dots.generation = generation;
    scene_.dots.bestValue = summary.bestValue;
    if (newRange) {
        frame_ = wholeRange(params);
    }
    // Needs the new dots in place, and comes after the reset above so that following has the last
    // word on the frame.
    if (follow_) {
        fitSwarm();
    }
    // The state above is kept up to date even while hidden; only the drawing is left to showEvent.
    if (!isVisible()) {
        return;
    }
    askForLandscape();
    redraw();
    describe();
}

// The seed appears only in the title, so a new picture is enough and no landscape is asked for.
void LandscapeWindow::setSeed(std::optional<std::uint64_t> seed) {
    seed_ = seed;
    if (isVisible()) {
        redraw();
    }
}

void LandscapeWindow::showWholeRange() {
    if (run_) {
        stopFollowing();
        setFrame(wholeRange(*run_));
    }
}

void LandscapeWindow::showPlotsView() {
    if (run_) {
        stopFollowing();
        // A maxP of 100 shows 10 each way.
        setFrame({0.0, 0.0, run_->maxP / kPlotZoom});
    }
}

void LandscapeWindow::stopFollowing() {
    follow_ = false;
    followAction_->setChecked(false);
}

// The picture is asked for first, with the heat map in hand under the new view, so that the window
// answers before a new landscape is drawn.
void LandscapeWindow::setFrame(const ViewFrame& frame) {
    frame_ = frame;
    redraw();
    askForLandscape();
    describe();
}

// `aboutPixel` counts from the plot's top left corner, not the window's. A factor above 1 zooms
// in: the menu passes 1.25, or 0.8 to zoom out.
void LandscapeWindow::zoomBy(double factor, QPointF aboutPixel) {
    stopFollowing();
    const QRectF plot = plotRect();
    setFrame(
        frame_.zoomedAbout(aboutPixel.x(), aboutPixel.y(), plot.width(), plot.height(), factor));
}

void LandscapeWindow::fitSwarm() {
    const auto& particles = scene_.dots.particles;
    // Without a particle the box below would stay inside out, its left at the largest double and
    // its right at the lowest.
    if (particles.empty()) {
        return;
    }
    PlaneView box{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                  std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
    for (const PlanePoint p : particles) {
        box.left = std::min(box.left, static_cast<double>(p.x));
        box.right = std::max(box.right, static_cast<double>(p.x));
        box.top = std::min(box.top, static_cast<double>(p.y));
        box.bottom = std::max(box.bottom, static_cast<double>(p.y));
    }
    // A swarm gathered on a point still shows a little round it.
    const double least = std::max({std::abs(box.left), std::abs(box.right), std::abs(box.top),
                                   std::abs(box.bottom), 1e-30}) *
                         1e-5;
    // The margin follows the longer side: a box 2 wide and 1 high gets 0.16 all round. With all
    // particles on (100, 50) `least` is 0.001 and the margin 0.00008; at the origin the floor of
    // 1e-30 still keeps it above zero, so the frame never has an empty span.
    const double margin =
        std::max({box.right - box.left, box.bottom - box.top, least}) * kFollowMargin;
    box = {box.left - margin, box.right + margin, box.top - margin, box.bottom + margin};
    const QRectF plot = plotRect();
    frame_ = frameAround(box, plot.width(), plot.height());
    // The frame is set directly, not through setFrame, so this also works while hidden;
    // generationShown calls describe itself.
    if (isVisible()) {
        redraw();
        askForLandscape();
    }
}

PlaneView LandscapeWindow::planeView() const {
    const QRectF plot = plotRect();
    return frame_.over(plot.width(), plot.height());
}

void LandscapeWindow::askForLandscape() {
    if (!run_ || !isVisible()) {
        return;
    }
    // Built anew from the present state on every call, so a delayed call asks for what is shown
    // then and changes made while waiting are not lost.
    LandscapeJob job =
        landscapeJob(*run_, planeView(), scene_.dots.held, QSizeF(size()), devicePixelRatioF());
    // A followed swarm moves the view every generation, faster than
    // landscapes come: one drawn with room round the view still covers it
    // until the next.
    if (follow_) {
        // Widened before the comparison with asked_, so ending Follow the Swarm counts as a change
        // and asks for a landscape of the bare view.
        job = widened(std::move(job), kFollowedRoom);
    }
    if (asked_ == job || askLater_.isActive()) {
        return;
    }
    // Asked 100 ms ago, the next landscape waits 150 ms more. A view moved away and back in that
    // time matches asked_ again and is not drawn twice.
    if (sinceAsked_.isValid() && sinceAsked_.elapsed() < kDrawIntervalMs) {
        askLater_.start(static_cast<int>(kDrawIntervalMs - sinceAsked_.elapsed()));
        return;
    }
    // Copied before the job is moved into the worker.
    asked_ = job;
    ++landscapesAsked_;
    sinceAsked_.start();
    worker_.draw(std::move(job));
}

void LandscapeWindow::finishDrawing() {
    // An invalid clock gets past the interval check, so the waiting landscape is asked for now.
    if (askLater_.isActive()) {
        askLater_.stop();
        sinceAsked_.invalidate();
        askForLandscape();
    }
    // The order matters: takePicture asks pictures_ for a picture with the new heat map, and only
    // then is there something to wait for. The results are taken directly, without the event loop;
    // calls the workers posted meanwhile find nothing left and do nothing.
    worker_.waitUntilIdle();
    takePicture();
    pictures_.waitUntilIdle();
    takeShown();
}

void LandscapeWindow::takePicture() {
    std::optional<LandscapePicture> picture = worker_.take();
    if (!picture) {
        return;
    }
    takeHeat(scene_, std::move(*picture));
    redraw();
}

void LandscapeWindow::redraw() {
    if (!isVisible()) {
        return;
    }
    // Brings view and title up to date before the scene is handed over; callers only change the
    // state behind them.
    refreshScene();
    pictures_.draw(scene_, size(), devicePixelRatioF(), palette());
}

void LandscapeWindow::takeShown() {
    if (std::optional<QImage> picture = pictures_.take()) {
        shown_ = std::move(*picture);
        update();
    }
}

void LandscapeWindow::refreshScene() {
    scene_.emptyText =
        run_ ? QString()
             : QStringLiteral("No run yet: the landscape shows the current or the last run.");
    scene_.view = planeView();
    scene_.title = title();
    // A missing action counts as checked, matching the entry's initial state.
    scene_.personalBests = personalBestsAction_ == nullptr || personalBestsAction_->isChecked();
}

// Drawn on the spot instead of returning shown_, which may lag behind the scene or, in a window
// never shown, be null.
QImage LandscapeWindow::picture() {
    refreshScene();
    return landscapeImage(scene_, size(), devicePixelRatioF(), palette());
}

QImage LandscapeWindow::picture(QSize size) {
    refreshScene();
    return landscapeImage(scene_, size, 1.0, palette());
}

QString LandscapeWindow::title() const {
    if (!run_) {
        return QStringLiteral("No run yet");
    }
    return landscapeTitle(*run_, dimension_, scene_.dots, seed_, separator_);
}

QString LandscapeWindow::description() const {
    const BenchmarkFunction* function = functionOf(run_);
    if (function == nullptr) {
        return QStringLiteral("No run yet.");
    }
    const PlaneView view = planeView();
    const auto number = [this](double value) { return shortNumber(value, separator_); };
    // One arg call with all the strings replaces the markers in a single pass, so a percent sign
    // in a function's name cannot be taken for a marker.
    return QStringLiteral(
               "%1, generation %2, best fitness %3. Showing x1 from %4 to %5 and x2 "
               "from %6 to %7.")
        .arg(QString::fromUtf8(function->listEntry), QString::number(scene_.dots.generation),
             QString::fromStdString(formatGeneral(scene_.dots.bestValue, separator_)),
             number(view.left), number(view.right), number(view.top), number(view.bottom));
}

// Keeps a screen reader from being flooded during a run: a call 400 ms after the last description
// starts a timer for the other 600, and calls until then are dropped, since the timer describes
// the state it finds.
void LandscapeWindow::describe() {
    if (describeLater_.isActive()) {
        return;
    }
    // The constructor's description does not start the clock, so the first call here goes through
    // at once.
    const qint64 since =
        sinceDescribed_.isValid() ? sinceDescribed_.elapsed() : kAnnounceIntervalMs;
    if (since >= kAnnounceIntervalMs) {
        sinceDescribed_.start();
        setAccessibleDescription(description());
    } else {
        describeLater_.start(static_cast<int>(kAnnounceIntervalMs - since));
    }
}

QString LandscapeWindow::proposedName() const {
    const BenchmarkFunction* function = functionOf(run_);
    return QDir::current().filePath(
        QStringLiteral("corvane-%1-landscape-generation-%2.png")
            .arg(function != nullptr ? QString::fromUtf8(function->name) : QStringLiteral("plot"))
            .arg(scene_.dots.generation));
}

void LandscapeWindow::savePicture() {
    // The picture is drawn when the callback runs, not when the name is proposed.
    saveAsked(*this,
              {QStringLiteral("Save Landscape Picture"), proposedName(),
               QStringLiteral("PNG pictures (*.png)")},
              ask_, [this](const QString& file) { return savePngFile(picture(), file); });
}

void LandscapeWindow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Null until the first picture comes back from pictures_.
    if (shown_.isNull()) {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    // Stretched while a resize waits for its picture.
    painter.drawImage(QRectF(rect()), shown_);
}

void LandscapeWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    redraw();
    // The size sets the landscape's grid and, through the plot's shape, its view, so a resize
    // usually makes a new job.
    askForLandscape();
}

void LandscapeWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    redraw();
    askForLandscape();
    describe();
}

void LandscapeWindow::wheelEvent(QWheelEvent* event) {
    // A notch of a common wheel is 120 units. Finer devices send parts of it: 60 gives half a
    // step, a factor of about 1.118, and two of those multiply to the full 1.25. A negative delta
    // gives a factor below 1.
    const double steps = event->angleDelta().y() / 120.0;
    // Sideways scrolling has no vertical part and must not end Follow the Swarm.
    if (steps == 0.0) {
        return;
    }
    zoomBy(std::pow(kZoomStep, steps), event->position() - plotRect().topLeft());
    event->accept();
}

void LandscapeWindow::mousePressEvent(QMouseEvent* event) {
    // A drag begins only inside the plot; once begun, it goes on outside it until the left button
    // is released.
    if (event->button() == Qt::LeftButton && plotRect().contains(event->position())) {
        dragFrom_ = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void LandscapeWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) {
        return;
    }
    const QPoint now = event->position().toPoint();
    // Takes the old point and stores the new one in a single step, so each move adds only its own
    // distance. As the next move starts from the same rounded point, rounding does not build up.
    const QPoint moved = now - *std::exchange(dragFrom_, now);
    stopFollowing();
    const QRectF plot = plotRect();
    setFrame(frame_.dragged(moved.x(), moved.y(), plot.width(), plot.height()));
}

void LandscapeWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragFrom_.reset();
    }
    QWidget::mouseReleaseEvent(event);
}

void LandscapeWindow::keyPressEvent(QKeyEvent* event) {
    const QRectF plot = plotRect();
    // On a plot 800 pixels wide an arrow key moves the view 80.
    const double dx = plot.width() * kPanShare;
    const double dy = plot.height() * kPanShare;
    // The plane moves as the arrow says: Right shows what lies to the right.
    QPointF shift;
    switch (event->key()) {
        case Qt::Key_Left:
            shift = {dx, 0.0};
            break;
        case Qt::Key_Right:
            shift = {-dx, 0.0};
            break;
        case Qt::Key_Up:
            shift = {0.0, dy};
            break;
        case Qt::Key_Down:
            shift = {0.0, -dy};
            break;
        default:
            // Returns before stopFollowing, so other keys leave Follow the Swarm on.
            QWidget::keyPressEvent(event);
            return;
    }
    stopFollowing();
    setFrame(frame_.dragged(shift.x(), shift.y(), plot.width(), plot.height()));
}

void LandscapeWindow::contextMenuEvent(QContextMenuEvent* event) {
    menu_.popup(event->globalPos());
}

void LandscapeWindow::changeEvent(QEvent* event) {
    // The picture is drawn with the palette's colours, so it has to be made again; the heat map is
    // kept. Setting a role in paintFromPalette can bring another palette change here, which ends
    // once the roles match.
    if (event->type() == QEvent::PaletteChange) {
        paintFromPalette(*this, QPalette::Window);
        redraw();
    }
    QWidget::changeEvent(event);
}

}  // namespace corvane
