#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>

#include "control/generation_watcher.h"
#include "engine/swarm_state.h"
#include "output/landscape_worker.h"
#include "output/view_frame.h"
#include "ui/file_saving.h"
#include "ui/landscape_picture.h"
#include "ui/picture_worker.h"
#include "ui/thread_calls.h"

class QAction;

namespace corvane {

// "Corvane Landscape", the second window: the current or last run over its
// function in the plane of coordinates 1 and 2, coordinates 3..D held
// where the global best stands. It hears every generation from the
// controller as it is shown and keeps a copy of its dots; the landscape
// itself is drawn by a LandscapeWorker on a thread of its own, only when
// the view, the size or the held coordinates change, at most four times a
// second. Until a new one comes the last is shown moved and scaled to the
// view. The picture itself, landscape, swarm, axes and all, is drawn
// through landscapeImage by a PictureWorker whenever anything in it
// changes, and the window paints the last one ready: its thread only
// copies the dots and blits a picture.
class LandscapeWindow final : public QWidget, public GenerationWatcher {
public:
    static constexpr int kDrawIntervalMs = 250;
    static constexpr int kAnnounceIntervalMs = 1000;

    explicit LandscapeWindow(char decimalSeparator, QWidget* parent = nullptr);

    void generationShown(const SwarmParams& params, LandscapeDots dots, int generation,
                         const GenerationSummary& summary) override;
    // The run's seed, for the title.
    void setSeed(std::optional<std::uint64_t> seed);

    // How Save Picture... asks for a file name; a file dialog unless set.
    void setAskSaveName(AskSaveName ask) { ask_ = std::move(ask); }

    // The picture as the window shows it, at its pixel ratio.
    QImage picture();
    // The picture drawn now at a size of its own, one pixel a logical pixel.
    QImage picture(QSize size);
    // An entry of the window's menu, its shortcut working in the window.
    QAction* addEntry(const QString& text, const QKeySequence& shortcut,
                      std::function<void()> triggered);
    const LandscapeScene& scene() const { return scene_; }
    QRectF plotRect() const { return landscapeLayout(QSizeF(size())).plot; }
    const QMenu& menu() const { return menu_; }
    // How many landscapes have been asked of the worker.
    int landscapesAsked() const { return landscapesAsked_; }
    // The view's entries, as the menu offers them.
    void showWholeRange();
    void showPlotsView();
    // Until the landscape asked for is drawn and shown; for tests and
    // benchmarks.
    void finishDrawing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUpMenu();
    void setFrame(const ViewFrame& frame);
    void zoomBy(double factor, QPointF aboutPixel);
    void fitSwarm();
    // A view chosen by hand ends Follow the Swarm.
    void stopFollowing();
    // The view of the plot rectangle now.
    PlaneView planeView() const;
    // Asks for the landscape of what is shown now, unless it is the one in
    // hand or asked for; at most every kDrawIntervalMs.
    void askForLandscape();
    void takePicture();
    void refreshScene();
    // The scene changed: a new picture is asked for.
    void redraw();
    void takeShown();
    void describe();
    QString description() const;
    QString title() const;
    QString proposedName() const;
    void savePicture();

    char separator_;
    LandscapeScene scene_;
    // The run the dots come from; no function until the first generation.
    std::optional<SwarmParams> run_;
    int dimension_ = 0;
    std::optional<std::uint64_t> seed_;
    ViewFrame frame_;
    bool follow_ = false;
    std::optional<LandscapeJob> asked_;
    int landscapesAsked_ = 0;
    QElapsedTimer sinceAsked_;
    QTimer askLater_;
    QElapsedTimer sinceDescribed_;
    QTimer describeLater_;
    std::optional<QPoint> dragFrom_;
    QMenu menu_;
    QAction* followAction_ = nullptr;
    QAction* personalBestsAction_ = nullptr;
    AskSaveName ask_ = askWithFileDialog;
    QImage shown_;
    // Before the workers that post to it, so it outlives them.
    ThreadCalls threadCalls_;
    LandscapeWorker worker_;
    PictureWorker pictures_;
};

}  // namespace corvane
