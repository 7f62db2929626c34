#include "ui/frm_swarm.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/benchmarks.h"
#include "ui/display_label.h"
#include "ui/palette_colours.h"
#include "ui/plot_pictures.h"
#include "ui/program_identity.h"

namespace corvane {

namespace {

QWidget* makeWidget(const ItemRow& row, QWidget& window) {
    switch (row.kind) {
        case Kind::label: {
            auto* label = isDisplay(row) ? new DisplayLabel(accessibleNameOf(row.item), &window)
                                         : new QLabel(captionOf(row), &window);
            label->setAlignment(row.alignment);
            label->setWordWrap(true);
            return label;
        }
        case Kind::textField: {
            auto* field = new QLineEdit(QString::fromUtf8(row.text), &window);
            field->setAlignment(row.alignment);
            // The fields have no length limit: a long paste must not be cut
            // at the line edit's default of 32767 characters.
            field->setMaxLength(std::numeric_limits<int>::max());
            return field;
        }
        case Kind::listBox: {
            auto* list = new QListWidget(&window);
            for (const auto& function : kBenchmarkFunctions) {
                auto* entry = new QListWidgetItem(QString::fromUtf8(function.listEntry), list);
                entry->setData(Qt::UserRole, static_cast<int>(function.code));
            }
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setSortingEnabled(false);
            return list;
        }
        case Kind::picture: {
            auto* plot = new PlotWidget(&window);
            plot->fill(window.palette().color(QPalette::Button));
            return plot;
        }
        case Kind::button: {
            auto* button = new QPushButton(QString::fromUtf8(row.text), &window);
            // No button is a default one; Enter on the focused button is the
            // window's to handle.
            button->setAutoDefault(false);
            return button;
        }
    }
    return nullptr;
}

ItemWidgets buildControls(QWidget& window) {
    ItemWidgets widgets{};
    for (const ItemRow& row : kWindowLayout) {
        QWidget* widget = makeWidget(row, window);
        widget->setObjectName(QString::fromUtf8(row.name));
        widget->setGeometry(pixelRect(row.twips));
        widget->setToolTip(QString::fromUtf8(row.tooltip));
        widget->setAccessibleDescription(QString::fromUtf8(
            row.accessibleDescription.empty() ? row.tooltip : row.accessibleDescription));
        // A display names itself, with its value.
        if (const QString name = accessibleNameOf(row.item); !name.isEmpty() && !isDisplay(row)) {
            widget->setAccessibleName(name);
        }
        widget->setEnabled(row.enabledAtLoad);
        widgets[static_cast<std::size_t>(row.item)] = widget;
    }
    return widgets;
}

using Handler = void (RunController::*)();

struct ButtonHandler {
    Item button;
    Handler handler;
    // Where the focus goes when the press disables the control that held it:
    // the button a keyboard user presses next.
    Item focusNext;
};

constexpr std::array<ButtonHandler, 6> kButtonHandlers{{
    {Item::cmdStart, &RunController::onSetPara, Item::cmdSwarm},
    {Item::cmdSwarm, &RunController::onRun, Item::cmdPause},
    {Item::cmdPause, &RunController::onPauseContinue, Item::cmdPause},
    {Item::cmdStop, &RunController::onStop, Item::cmdStart},
    {Item::cmdExit, &RunController::onExit, Item::cmdStart},
    {Item::cmdHelp, &RunController::onAbout, Item::cmdHelp},
}};

// A tick that ends the run disables Pause and Stop.
constexpr Item kFocusAfterRun = Item::cmdStart;

// Qt exposes a plain QWidget as a filler; screen readers look for a frame,
// which Qt names by the window's title.
QAccessibleInterface* exposeAsFrame(const QString& /*className*/, QObject* object) {
    auto* window = dynamic_cast<FrmSwarm*>(object);
    return window != nullptr ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

}  // namespace

FrmSwarm::FrmSwarm(WindowPanel::Quit quit, const RunRequest& request, QWidget* parent)
    : QWidget(parent),
      widgets_((installAccessibleFactory(), buildControls(*this))),
      surface_(*widgetAs<PlotWidget>(Item::picSwarm1)),
      tee_(surface_),
      panel_(*this, widgets_, timer_, std::move(quit)),
      // The engine and the courier come last, so they stop first; the
      // session takes them now and uses them only once it is loaded.
      session_(SessionParts{panel_, tee_, formats_, engine_, memoryRoomNow,
                            [this](const SwarmParams& params, const Swarm& swarm, int nIter,
                                   const SystemFormats& formats) {
                                return courier_.appendReport(params, swarm, nIter, formats);
                            }}),
      entry_(formats_),
      guard_(*this, [this](const QString& message) { showWarning(*this, message); }),
      historyWindow_(session_.history(), formats_.decimalSeparator()),
      landscapeWindow_(formats_.decimalSeparator()),
      plotMenu_(*this, *widget(Item::picSwarm1)),
      courier_([this](const std::string& message) {
          threadCalls_.post([this, message] { panel_.showMessage(message); });
      }),
      engine_("corvane-engine", [this] { threadCalls_.post([this] { hearEngine(); }); }) {
    session_.keepHistory();
    runController().watchGenerations(&landscapeWindow_);
    setUpWindow();
    setUpEntry();
    connectHandlers();
    setUpPlotMenu();
    applyRequest(request);
    widget(Item::cmdStart)->setFocus(Qt::OtherFocusReason);
}

FrmSwarm::~FrmSwarm() {
    // The widgets go first: their signals reach handlers that use the
    // records, which die before QWidget deletes its children. Losing a
    // focused field on the way out is no move to check. The engine goes
    // before anything it draws on or computes with.
    engine_.stop();
    stopRecording(false);
    courier_.stop();
    tearingDown_ = true;
    for (QWidget*& w : widgets_) {
        delete std::exchange(w, nullptr);
    }
}

void FrmSwarm::setUpWindow() {
    setWindowTitle(programName());
    // A close box and nothing else in the title bar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(clientPixelSize());
    applyPalette();
    setFont(fittedFont(QApplication::font()));

    for (std::size_t i = 0; i + 1 < kTabOrder.size(); ++i) {
        QWidget::setTabOrder(widget(kTabOrder[i]), widget(kTabOrder[i + 1]));
    }

    timer_.setObjectName(QStringLiteral("Timer1"));
}

void FrmSwarm::setUpEntry() {
    for (const EntryField& field : kEntryFields) {
        auto* edit = widgetAs<QLineEdit>(itemOf(field.id));
        entry_.attach(*edit, field);
        guard_.guardField(*edit, QString::fromUtf8(field.emptyMessage));
    }
    guard_.exempt(*widget(Item::cmdExit));
    guard_.exempt(*widget(Item::cmdHelp));
}

void FrmSwarm::connectHandlers() {
    for (const ButtonHandler& row : kButtonHandlers) {
        connect(widgetAs<QPushButton>(row.button), &QPushButton::clicked, this, [this, row] {
            handle([this, h = row.handler] { (runController().*h)(); }, widget(row.button),
                   row.focusNext);
        });
    }
    connect(&timer_, &TickTimer::timeout, this,
            [this] { runGeneration([this] { runController().onTick(); }); });

    auto* list = widgetAs<QListWidget>(Item::List_fun);
    auto* display = widgetAs<DisplayLabel>(Item::Label_fun);
    connect(list, &QListWidget::itemSelectionChanged, this, [this, list, display] {
        const QList<QListWidgetItem*> chosen = list->selectedItems();
        if (chosen.isEmpty()) {
            return;
        }
        // The entry's code, which the list was built with.
        bool isCode = false;
        const int code = chosen.front()->data(Qt::UserRole).toInt(&isCode);
        const auto* function =
            std::ranges::find_if(kBenchmarkFunctions, [code](const BenchmarkFunction& entry) {
                return static_cast<int>(entry.code) == code;
            });
        if (isCode && function != kBenchmarkFunctions.end()) {
            runController().chooseFunction(function->code);
            showFunction(*function, *display);
        }
    });
}

void FrmSwarm::runGeneration(const std::function<void()>& generation) {
    if (flags().iterCount == 1 && !accessibleDescription().isEmpty()) {
        setAccessibleDescription({});
    }
    const bool running = flags().stopFlag == 0;
    handle(generation, nullptr, kFocusAfterRun);
    historyWindow_.follow();
    if (running && flags().stopFlag != 0) {
        announceRunEnd();
    }
}

void FrmSwarm::hearEngine() {
    runGeneration([this] { runController().onEngineDone(); });
}

void FrmSwarm::finishEngineWork() {
    do {
        engine_.wait();
        hearEngine();
    } while (!engine_.done());
}

void FrmSwarm::handle(const std::function<void()>& event, const QWidget* pressed, Item focusNext) {
    QWidget* next = widget(focusNext);
    const bool nextWasOff = !next->isEnabled();
    focusNext_ = focusNext;
    // Exit closes the recording's file first.
    if (pressed == widget(Item::cmdExit)) {
        stopRecording();
    }
    event();
    focusNext_.reset();
    followRecording();
    showLastRun();
    QWidget* focused = focusWidget();
    if (focused == nullptr) {
        return;
    }
    // Still on the control the event disabled (nothing else, a message box
    // or the controller, has placed the focus), or on the pressed button
    // whose next step it has just enabled (Stop leaves itself on).
    const bool displaced = !focused->isEnabled();
    const bool nextOpened = focused == pressed && nextWasOff && next->isEnabled();
    if (!displaced && !nextOpened) {
        return;
    }
    if (next->isEnabled()) {
        next->setFocus(Qt::TabFocusReason);
    } else if (QWidget* start = widget(Item::cmdStart); start->isEnabled()) {
        start->setFocus(Qt::TabFocusReason);
    } else {
        QWidget::focusNextPrevChild(true);
    }
}

void FrmSwarm::applyPalette() {
    // Roles only, no colours of our own: a change of the application's
    // palette (a dark scheme) reaches every box, and the text roles follow.
    paintFromPalette(*this, windowBackgroundRole(palette()));
    for (const ItemRow& row : kWindowLayout) {
        if (row.kind == Kind::label) {
            paintFromPalette(*widget(row.item), roleOf(row.background, palette()));
        }
    }
}

void FrmSwarm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        applyPalette();
    }
    QWidget::changeEvent(event);
}

void FrmSwarm::installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(&exposeAsFrame);
        return true;
    }();
    static_cast<void>(installed);
}

void FrmSwarm::announceRunEnd() {
    const auto shown = [this](Item display) { return widgetAs<QLabel>(display)->text(); };
    // Qt's AT-SPI bridge passes a description change on to screen readers
    // (it drops alerts); the first tick of the next run clears it.
    setAccessibleDescription(
        QStringLiteral("The run has ended at generation %1: best particle %2, best fitness %3.")
            .arg(shown(Item::Label_gen), shown(Item::Label_binx), shown(Item::Label_bfit)));
}

void FrmSwarm::applyRequest(const RunRequest& request) {
    for (std::size_t k = 0; k < kEntryFields.size(); ++k) {
        if (const auto& text = request.fieldTexts[k]) {
            widgetAs<QLineEdit>(itemOf(kEntryFields[k].id))->setText(QString::fromUtf8(*text));
        }
    }
    if (request.function) {
        const auto* entry =
            std::ranges::find(kBenchmarkFunctions, *request.function, &BenchmarkFunction::code);
        widgetAs<QListWidget>(Item::List_fun)
            ->setCurrentRow(static_cast<int>(entry - kBenchmarkFunctions.begin()));
    }
    runController().fixSeed(request.seed);
}

void FrmSwarm::setUpPlotMenu() {
    step_ = &plotMenu_.addEntry(QStringLiteral("Step One Generation"), QKeySequence(Qt::Key_F10),
                                [this] { runGeneration([this] { runController().onStep(); }); });
    step_->setEnabled(false);
    plotMenu_.addEntry(QStringLiteral("Show History"), QKeySequence(Qt::CTRL | Qt::Key_H), [this] {
        historyWindow_.show();
        historyWindow_.raise();
        historyWindow_.activateWindow();
    });
    plotMenu_.addEntry(QStringLiteral("Show Landscape"), QKeySequence(Qt::CTRL | Qt::Key_L),
                       [this] { showLandscape(); });
    plotMenu_.addEntry(QStringLiteral("Copy Picture"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                       [this] { copyPlotPicture(*widgetAs<PlotWidget>(Item::picSwarm1)); });
    plotMenu_.addEntry(QStringLiteral("Save Picture..."), QKeySequence(Qt::CTRL | Qt::Key_S),
                       [this] { savePicture(); });
    copyRun_ = &plotMenu_.addEntry(
        QStringLiteral("Copy Run as Command"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
        [this] {
            if (const auto& run = runController().lastRun()) {
                QApplication::clipboard()->setText(QString::fromStdString(repeatCommand(*run)));
            }
        });
    copyRun_->setEnabled(false);
    record_ = &plotMenu_.addEntry(QStringLiteral("Record Animation..."),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
                                  [this] { recordAnimation(false); });
    stopRecording_ = &plotMenu_.addEntry(QStringLiteral("Stop Recording"),
                                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
                                         [this] { stopRecording(); });
    // The same two in the landscape window's menu, for its picture.
    recordLandscape_ = landscapeWindow_.addEntry(QStringLiteral("Record Animation..."),
                                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
                                                 [this] { recordAnimation(true); });
    stopRecordingLandscape_ = landscapeWindow_.addEntry(
        QStringLiteral("Stop Recording"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
        [this] { stopRecording(); });
    showRecordingEntries();
}

void FrmSwarm::recordAnimation(bool landscape) {
    if (recorder_) {
        return;
    }
    const std::optional<RunRecipe>& run = runController().lastRun();
    const BenchmarkFunction* function =
        findFunction(run ? run->params.funType : session_.params().funType);
    const QString proposed = QDir::current().filePath(
        QStringLiteral("corvane-%1%2.gif")
            .arg(QString::fromUtf8(function != nullptr ? function->name.data() : "plot"),
                 landscape ? QStringLiteral("-landscape") : QString()));
    QWidget& asking = landscape ? static_cast<QWidget&>(landscapeWindow_) : *this;
    const std::optional<RecordChoice> choice =
        askRecording_(asking, {proposed, landscape, landscapeWindow_.size()});
    if (!choice) {
        return;
    }
    std::string failure;
    recorder_ = startRecording(*choice, landscape, failure);
    if (!recorder_) {
        showWarning(asking, QString::fromStdString(failure));
        return;
    }
    runController().recordInto(recorder_.get());
    showRecordingEntries();
}

std::unique_ptr<WindowRecording> FrmSwarm::startRecording(const RecordChoice& choice,
                                                          bool landscape, std::string& failure) {
    // Chosen before Run, the recording starts at generation 1; joining a
    // run, at the next generation shown.
    recordingSawRun_ = flags().stopFlag == 0;
    if (landscape) {
        return LandscapeRecorder::start(
            choice.fileName.toStdString(), choice.size,
            [this](QSize size) { return landscapeWindow_.picture(size); }, failure);
    }
    auto& plot = *widgetAs<PlotWidget>(Item::picSwarm1);
    std::unique_ptr<PlotRecorder> recorder =
        PlotRecorder::start(choice.fileName.toStdString(), plot.innerSize(), choice.scale, failure);
    if (!recorder) {
        return nullptr;
    }
    // Before Run it sees the run's first wipe and every dot; joining a run,
    // it starts from the plot's picture.
    if (recordingSawRun_) {
        recorder->startFrom([&plot] { return plotPicture(plot); });
    }
    plotRecording_ = recorder.get();
    tee_.attach(plotRecording_);
    return recorder;
}

void FrmSwarm::stopRecording(bool tell) {
    if (!recorder_) {
        return;
    }
    tee_.attach(nullptr);
    plotRecording_ = nullptr;
    runController().recordInto(nullptr);
    const std::unique_ptr<WindowRecording> recorder = std::move(recorder_);
    // Ended before its first frame, the empty file goes without a word.
    const bool recorded = recorder->framesShown() > 0;
    const std::optional<std::string> failure = recorder->finish();
    showRecordingEntries();
    if (failure && tell && recorded) {
        showWarning(*this, QString::fromStdString(*failure));
    }
}

void FrmSwarm::followRecording() {
    if (!recorder_) {
        return;
    }
    if (flags().stopFlag == 0) {
        recordingSawRun_ = true;
    }
    // A failure ends it at once; otherwise it ends with the run it saw.
    if (recorder_->failure() || (flags().stopFlag != 0 && recordingSawRun_)) {
        stopRecording();
    }
}

void FrmSwarm::showRecordingEntries() {
    const QString stop =
        recorder_ ? QStringLiteral("Stop Recording %1")
                        .arg(QFileInfo(QString::fromStdString(recorder_->fileName())).fileName())
                  : QStringLiteral("Stop Recording");
    for (QAction* record : {record_, recordLandscape_}) {
        record->setEnabled(!recorder_);
    }
    for (QAction* entry : {stopRecording_, stopRecordingLandscape_}) {
        entry->setEnabled(recorder_ != nullptr);
        entry->setText(stop);
    }
}

void FrmSwarm::showLandscape() {
    landscapeWindow_.show();
    landscapeWindow_.raise();
    landscapeWindow_.activateWindow();
}

void FrmSwarm::savePicture() {
    // Named after what the plot shows: the last Run's function and the
    // last generation drawn.
    const std::optional<RunRecipe>& run = runController().lastRun();
    const BenchmarkFunction* function = findFunction(run ? run->params.funType : params().funType);
    const RunHistory& history = session_.history();
    const int shown = history.empty() ? 0 : history.entries().back().generation;
    const SaveRequest request{
        QStringLiteral("Save Picture"),
        defaultPictureName(function != nullptr ? function->name : "plot", shown),
        QStringLiteral("PNG pictures (*.png)")};
    auto& plot = *widgetAs<PlotWidget>(Item::picSwarm1);
    saveAsked(*this, request, askSaveName_,
              [&plot](const QString& file) { return savePlotPicture(plot, file); });
}

void FrmSwarm::showLastRun() {
    step_->setEnabled(flags().pauseFlag != 0 && flags().stopFlag == 0);
    const std::optional<RunRecipe>& run = runController().lastRun();
    if (run) {
        historyWindow_.showRun(*run);
    }
    if (!run || shownSeed_ == run->seed) {
        return;
    }
    shownSeed_ = run->seed;
    landscapeWindow_.setSeed(run->seed);
    copyRun_->setEnabled(true);
    const ItemRow& row = rowOf(Item::picSwarm1);
    widget(Item::picSwarm1)
        ->setAccessibleDescription(
            QString::fromUtf8(row.accessibleDescription) +
            QStringLiteral(" The run's seed is %1.").arg(QString::number(run->seed)));
}

bool FrmSwarm::focusNextPrevChild(bool next) {
    // Qt moves the focus off a control as it is disabled, to the next in the
    // Tab order: after Set Para. that is the plot, since Run is not enabled
    // yet. During an event the focus waits until the event is done.
    if (focusNext_ && focusWidget() != nullptr && !focusWidget()->isEnabled()) {
        return true;
    }
    if (!tearingDown_ && guard_.refusesTab(next)) {
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void FrmSwarm::keyPressEvent(QKeyEvent* event) {
    // A button that is no default button lets Enter pass to the window;
    // here it presses the focused button, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button != nullptr && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void FrmSwarm::closeEvent(QCloseEvent* event) {
    event->accept();
    stopRecording();
    // As Exit: the engine stops first.
    runController().onExit();
}

}  // namespace corvane
