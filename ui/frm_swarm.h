#pragma once

// frmSwarm, the program's one window.
//
// It owns everything for its lifetime: the RunSession (the run's records,
// the clock-seeded Xoshiro128Plus, the plot, the controller, the history),
// the LocaleFormats, the widgets built from kWindowLayout, and Timer1, a
// TickTimer. WindowPanel gives the session's RunController the widgets as a
// ControlPanel; PlotWidgetSurface gives its SwarmPlot picSwarm1 as a
// PlotSurface. ParameterEntry filters the fields' keys, EmptyFieldGuard
// keeps the focus in an empty field, and the list's choice goes to the
// controller by the entry's code.
// The four displays are DisplayLabels, heard by screen readers with their
// values at most once a second; Enter on a focused button is the window's.
// One generation: as soon as generation n is shown, the controller hands
// n + 1 to the engine's JobThread, whose thread (and the engine's team of
// threads) runs oneg, drawing each dot through SwarmPlot into the plot's next
// picture while the window waits; Run hands over the scatter the same way,
// with the busy cursor if it lasts, and the first generation once the
// scatter is done. Timer1
// fires, RunController::onTick stops it and, once the worker is done,
// presents the plot (swapping its pictures, one repaint), writes the report
// if the run has ended, shows the three labels, hands over the next
// generation, and re-arms Timer1 unless the run has ended. A report that a
// pipe, a socket or a device does not take at once goes on through the
// ReportCourier's thread, whose message for a reader that stopped taking it
// comes as an event; the window never waits for a reader. The window's
// thread waits for the engine only at Set Para. after a Stop, whose
// generation gives up at its next slice; Exit, the close box and the
// window's end stop the worker first. A press or a tick that disables the focused
// control, or enables the next step, hands the focus to the button a
// keyboard user presses next, never to the plot. Screen readers see the
// window as a frame, whose description tells them when a run has ended.
// Beside the described controls, PlotMenu holds what the plot's context
// menu and the window-wide shortcuts offer: Step One Generation runs a
// paused run's next tick, Show History opens the HistoryWindow that follows
// the RunHistory the controller records every generation into, Copy and
// Save Picture take the plot's pixels, and Copy Run as Command puts on the
// clipboard the batch command that repeats the run from its recipe, and
// Show Landscape opens the LandscapeWindow, which the controller shows every
// generation to as it shows it.

#include <QWidget>

#include <functional>
#include <optional>

#include "cli/command_options.h"
#include "control/run_controller.h"
#include "control/run_session.h"
#include "engine/job_thread.h"
#include "output/report_courier.h"
#include "output/system_formats.h"
#include "ui/empty_field_guard.h"
#include "ui/file_saving.h"
#include "ui/history_window.h"
#include "ui/landscape_recorder.h"
#include "ui/landscape_window.h"
#include "ui/parameter_entry.h"
#include "ui/plot_menu.h"
#include "ui/plot_recorder.h"
#include "ui/plot_widget.h"
#include "ui/record_dialog.h"
#include "ui/thread_calls.h"
#include "ui/tick_timer.h"
#include "ui/window_layout.h"
#include "ui/window_panel.h"

namespace corvane {

class FrmSwarm final : public QWidget {
public:
    // quit ends the program (Exit and the close box). The request's fields
    // are typed in, its function chosen and its seed used by every Run.
    explicit FrmSwarm(WindowPanel::Quit quit, const RunRequest& request = {},
                      QWidget* parent = nullptr);
    ~FrmSwarm() override;

    FrmSwarm(const FrmSwarm&) = delete;
    FrmSwarm& operator=(const FrmSwarm&) = delete;

    QWidget* widget(Item item) const { return widgets_[static_cast<std::size_t>(item)]; }
    template <class T>
    T* widgetAs(Item item) const {
        return dynamic_cast<T*>(widget(item));
    }
    const SwarmParams& params() const { return session_.params(); }
    const TickTimer& timer() const { return timer_; }
    const PlotMenu& plotMenu() const { return plotMenu_; }
    const RunHistory& history() const { return session_.history(); }
    HistoryWindow& historyWindow() { return historyWindow_; }
    LandscapeWindow& landscapeWindow() { return landscapeWindow_; }
    // Opens the landscape window, or brings it to the front.
    void showLandscape();
    // How Save Picture... asks for a file name; a file dialog unless set.
    void setAskSaveName(AskSaveName ask) { askSaveName_ = std::move(ask); }
    const RunController& controller() const { return session_.controller(); }
    const JobThread& engine() const { return engine_; }
    // How Record Animation... asks what to record; a dialog unless set.
    void setAskRecording(AskRecording ask) { askRecording_ = std::move(ask); }
    // The recording under way, if any.
    const WindowRecording* recording() const { return recorder_.get(); }
    // Reports a pipe, a socket or a device does not take at once go on
    // through it, its message coming when a reader gives up taking them.
    ReportCourier& courier() { return courier_; }
    // For tests that put a job of their own in the engine's hands.
    JobThread& engine() { return engine_; }
    // Waits for the engine's work in hand and handles its end at once, as
    // the event that tells of it would, until nothing is left in hand: a
    // generation computed ahead is then ready. For tests and benchmarks.
    void finishEngineWork();

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Makes screen readers see the window as a frame; once per program.
    static void installAccessibleFactory();
    void setUpWindow();
    // Every box and text in colours from the palette's roles.
    void applyPalette();
    void connectHandlers();
    void setUpEntry();
    // Runs a button's (pressed) or the timer's (nullptr) event. If it
    // disables the control with the focus, or enables focusNext while the
    // focus is on the pressed button, the focus goes to focusNext (to Set
    // Para. when that is off).
    void handle(const std::function<void()>& event, const QWidget* pressed, Item focusNext);
    // The window's accessible description tells how the run ended.
    void announceRunEnd();
    // The command line's fields, function and seed, as if typed and chosen.
    void applyRequest(const RunRequest& request);
    void setUpPlotMenu();
    // The plot menu's entries follow the run: Step only while paused, Copy
    // Run as Command and the plot's description from the first Run; the
    // history window's title is the run's.
    void showLastRun();
    // A tick's or a step's generation, the history window following it.
    void runGeneration(const std::function<void()>& generation);
    // The worker's news, on the window's thread.
    void hearEngine();
    void savePicture();
    // Of the plot, or of the landscape window's picture.
    void recordAnimation(bool landscape);
    std::unique_ptr<WindowRecording> startRecording(const RecordChoice& choice, bool landscape,
                                                    std::string& failure);
    // Closes the recording's file; its message in a warning box if told.
    void stopRecording(bool tell = true);
    // After every event: a recording ends with its run, or at a failure.
    void followRecording();
    void showRecordingEntries();

    RunController& runController() { return session_.controller(); }
    const RunFlags& flags() const { return session_.flags(); }

    LocaleFormats formats_;
    ItemWidgets widgets_;
    TickTimer timer_;
    PlotWidgetSurface surface_;
    RecordingTee tee_;
    WindowPanel panel_;
    RunSession session_;
    ParameterEntry entry_;
    EmptyFieldGuard guard_;
    HistoryWindow historyWindow_;
    LandscapeWindow landscapeWindow_;
    PlotMenu plotMenu_;
    QAction* step_ = nullptr;
    QAction* copyRun_ = nullptr;
    QAction* record_ = nullptr;
    QAction* stopRecording_ = nullptr;
    QAction* recordLandscape_ = nullptr;
    QAction* stopRecordingLandscape_ = nullptr;
    AskSaveName askSaveName_ = askWithFileDialog;
    AskRecording askRecording_ = askWithRecordDialog;
    std::unique_ptr<WindowRecording> recorder_;
    // The same recording where it is of the plot, which the tee feeds.
    PlotRecorder* plotRecording_ = nullptr;
    // The recording has seen its run going; it ends when the run does.
    bool recordingSawRun_ = false;
    std::optional<std::uint64_t> shownSeed_;
    bool tearingDown_ = false;
    std::optional<Item> focusNext_;
    // Before the threads that post to it, so it outlives them.
    ThreadCalls threadCalls_;
    ReportCourier courier_;
    // Last, so it goes first: nothing it computes outlives what it uses.
    JobThread engine_;
};

}  // namespace corvane
