/*
 * Lays out the main window and ties it to the session, the engine and the walk history. Commands
 * that act on these are handed as closures to run_, and what they change comes back through
 * subscriptions that copy the new state into the widgets. BuildMenu has to run before
 * UpdateCommands and UpdateRecentDialogues, which use the actions it creates; the constructor
 * calls both once at its end to set the first state. Closing the window shuts the session down
 * once and then stops the application.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <algorithm>
#include <filesystem>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/qt_models.h"
#include "app/qt_text.h"

namespace quorrin {

namespace {

// A label that shows as much of its text as its width allows, the middle
// left out, and the whole text as its tool tip.
class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // The whole text is kept apart because QLabel's own text is the shortened one. Each resize
  // shortens from full_ again, so letters left out in a narrow window return when it widens.
  void SetFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    Elide();
  }
  const QString& full_text() const { return full_; }
  // QLabel would ask for the width of the text it shows, which would stop the window from
  // shrinking; 40 pixels lets the layout squeeze the label and the text be shortened instead.
  QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }
  // At most a little over half the window, so messages keep room beside it.
  QSize sizeHint() const override {
    // In a window 624 pixels wide the limit is 624 * 11 / 20 = 343 pixels.
    const int room = window() != nullptr ? window()->width() * 11 / 20 : 360;
    // Measured from full_, not from the shown text: a label once shortened would otherwise go on
    // asking for its short width. It also keeps the request steady when Elide() sets a new text
    // during a resize.
    return {std::min(fontMetrics().horizontalAdvance(full_) + 8, room), QLabel::sizeHint().height()};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Elide();
  }

 private:
  void Elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, width())); }
  QString full_;
};

}  // namespace

// The session and the history are held by reference, here and in the closures connected below, so
// both must outlive the window.
MainWindow::MainWindow(Session& session, WalkHistory& history, Runner run, QWidget* parent)
    : QMainWindow(parent), session_(session), history_(history), run_(std::move(run)) {
  setObjectName("mainwindow");
  DialogueEngine& engine = session.engine();
  auto* central = new QWidget(this);
  line_numbers_ = new QCheckBox("Display dialog line numbers", central);
  edit_character_ = new QPushButton("Edit Character", central);
  reset_variables_ = new QPushButton("Reset Variables", central);
  begin_test_ = new QPushButton("Begin Dialog Test", central);
  back_ = new QPushButton("Back", central);
  back_->setObjectName("Back");
  back_->setToolTip("Undo the last choice (Ctrl+Z)");
  back_->setEnabled(false);
  npc_line_ = new QPlainTextEdit(central);
  npc_line_->setReadOnly(true);
  options_ = new QListView(central);
  // setModel does not take ownership of the model; its parent, the window, deletes it.
  choices_ = new PlayerChoicesModel(session, this);
  options_->setModel(choices_);
  show_blocked_ = new QCheckBox("Show blocked options", central);
  show_blocked_->setObjectName("ShowBlockedOptions");
  options_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(line_numbers_);
  buttons->addStretch();
  buttons->addWidget(edit_character_);
  buttons->addWidget(reset_variables_);
  buttons->addWidget(begin_test_);
  buttons->addWidget(back_);
  auto* layout = new QVBoxLayout(central);
  layout->addLayout(buttons);
  layout->addWidget(new QLabel("NPC Line:", central));
  layout->addWidget(npc_line_, 2);
  auto* choices_row = new QHBoxLayout;
  choices_row->addWidget(new QLabel("Player Choices", central));
  choices_row->addStretch();
  choices_row->addWidget(show_blocked_);
  layout->addLayout(choices_row);
  layout->addWidget(options_, 3);
  setCentralWidget(central);
  BuildMenu();
  // What is loaded stays in view at the right of the status bar; messages
  // come and go at its left.
  loaded_state_ = new ElidedLabel(this);
  loaded_state_->setObjectName("LoadedState");
  statusBar()->addPermanentWidget(loaded_state_);
  statusBar()->setSizeGripEnabled(true);

  // clicked fires for the user's clicks but not for setChecked, so setting the box from code sends
  // nothing to the engine.
  connect(line_numbers_, &QCheckBox::clicked, this, [this, &engine](bool checked) {
    run_([&engine, checked] { engine.SetShowLineNumbers(checked); });
  });
  connect(begin_test_, &QPushButton::clicked, this, [this] {
    // With nothing loaded the test has nothing to begin: the status bar says
    // what to do first.
    if (session_.loaded_dialogue_name().empty()) session_.status.Set(kNothingLoaded);
    run_([this] { history_.BeginTest(); });
  });
  connect(back_, &QPushButton::clicked, this, [this] { run_([this] { history_.Back(); }); });
  begin_test_->setToolTip("Begin the test from the script's opening (F5)");
  auto* begin = new QShortcut(QKeySequence(Qt::Key_F5), this);
  // The key goes through the button's click(), which does nothing while the button is disabled. F5
  // and Ctrl+Z therefore obey the same conditions as the mouse without checks of their own.
  connect(begin, &QShortcut::activated, begin_test_, &QPushButton::click);
  auto* undo = new QShortcut(QKeySequence::Undo, this);
  connect(undo, &QShortcut::activated, back_, &QPushButton::click);
  connect(reset_variables_, &QPushButton::clicked, this,
          [this, &engine] { run_([&engine] { engine.vars().ResetValues(); }); });
  connect(edit_character_, &QPushButton::clicked, this, [this] {
    // The command is set after construction, and calling an empty std::function would throw.
    if (edit_character_command_) run_(edit_character_command_);
  });
  // Mouse events of a list view arrive at its viewport, so the filter has to sit there and not on
  // the view. It supplies the modifier keys, which the doubleClicked signal does not carry.
  options_->viewport()->installEventFilter(this);
  // This changes what the model lists and not the walk, so it does not go through run_.
  connect(show_blocked_, &QCheckBox::toggled, this, [this](bool shown) { choices_->set_show_blocked(shown); });
  connect(options_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    // A null result means that the row is an option which can be chosen normally. For a blocked
    // one, index identifies it to the history, while number is what the user is told.
    const BlockedOption* blocked = choices_->BlockedAt(index.row());
    if (blocked == nullptr) {
      ChooseAt(index.row());
    } else if (click_modifiers_.testFlag(Qt::ControlModifier)) {
      // The index is copied into the closure, which then does not depend on the model's record
      // still being there when it runs.
      run_([this, record = blocked->index] { history_.ChooseDespiteConditions(record); });
    } else {
      session_.status.Set("Option " + std::to_string(blocked->number) + " is blocked (" + blocked->why +
                          "): hold Ctrl to choose it anyway.");
    }
  });
  // The keys 1 to 9 choose the options listed there; Enter the selected one.
  for (int key = 1; key <= 9; ++key) {
    // Qt's digit keys have consecutive codes, so key 3 gives Qt::Key_3 and chooses position 2.
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_0 + key), this);
    connect(shortcut, &QShortcut::activated, this, [this, key] { ChooseAt(key - 1); });
  }
  // The main Return key and the keypad's Enter have different codes in Qt, so each needs its own
  // shortcut.
  for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, this, [this] {
      if (options_->currentIndex().isValid()) ChooseAt(options_->currentIndex().row());
    });
  }
  // Space answers the selected choice while the list has the focus (elsewhere
  // it keeps pressing the button or box that has it).
  auto* space = new QShortcut(QKeySequence(Qt::Key_Space), options_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(space, &QShortcut::activated, this, [this] {
    if (options_->currentIndex().isValid()) ChooseAt(options_->currentIndex().row());
  });

  // The subscriptions sit in a member, which is destroyed before the QWidget base deletes the
  // child widgets that these closures write to.
  subscriptions_.Add(engine.npc_line().changed,
                     [this, &engine] { npc_line_->setPlainText(ToQt(engine.npc_line().text())); });
  subscriptions_.Add(session.caption.changed, [this] { setWindowTitle(ToQt(session_.caption.text())); });
  subscriptions_.Add(session.status.changed,
                     [this] { statusBar()->showMessage(ToQt(session_.status.text())); });
  subscriptions_.Add(session.commands_changed, [this] { UpdateCommands(); });
  subscriptions_.Add(session.recent_dialogues_changed, [this] { UpdateRecentDialogues(); });
  subscriptions_.Add(history.changed, [this] { back_->setEnabled(history_.can_go_back()); });
  subscriptions_.Add(history.stepped, [this] {
    // The end is announced when a walk has begun, a dialogue is loaded and the engine is no longer
    // running it. In other cases the status is cleared only if it still holds that announcement,
    // so stepping back from the end removes it while any other message stays.
    if (history_.begun() && !session_.loaded_dialogue_name().empty() && !session_.engine().dialogue_running()) {
      session_.status.Set(kDialogueEnded);
    } else if (session_.status.text() == kDialogueEnded) {
      session_.status.Set("");
    }
    RefreshLoadedState();
  });
  subscriptions_.Add(session.dialogue_loaded, [this] { RefreshLoadedState(); });
  setWindowTitle(ToQt(session.caption.text()));
  UpdateCommands();
  UpdateRecentDialogues();
  RefreshLoadedState();

  // The client area of the original layout, to begin with; the window can
  // be made larger or smaller from there.
  const int chrome = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
  // The window's size includes the menu bar and the status bar, so their height is added to the
  // 401 meant for the content: with bars of 22 and 23 pixels the window opens at 624 by 446.
  resize(624, 401 + chrome);
  setMinimumSize(480, 300);
}

// The field is declared as a QLabel because ElidedLabel is known only in this file. The cast holds
// as long as the constructor puts nothing but an ElidedLabel there.
QString MainWindow::loaded_state_text() const { return static_cast<ElidedLabel*>(loaded_state_)->full_text(); }

void MainWindow::RefreshLoadedState() {
  const std::string& dialogue = session_.loaded_dialogue_name();
  if (dialogue.empty()) {
    static_cast<ElidedLabel*>(loaded_state_)->SetFullText("No dialogue loaded");
    return;
  }
  QStringList parts;
  QString shown = "Dialogue: " + ToQt(dialogue);
  if (session_.loaded_from_archive()) {
    // The archive is kept as a path, and only its last part is shown: "data/master.dat" becomes
    // "master.dat".
    shown += " from " + ToQt(std::filesystem::path(session_.last_archive_file()).filename().string());
  }
  parts << shown;
  const DialogueLoadState& loaded = session_.engine().load_state();
  // With a script but a nameless character, the label reads for example "Dialogue: a.dlg · Script:
  // a.ssl · Character: (no name)".
  parts << (loaded.no_script ? QString("no script") : "Script: " + ToQt(loaded.script_file_name));
  const std::string& name = session_.engine().character().name;
  parts << "Character: " + (name.empty() ? QString("(no name)") : ToQt(name));
  static_cast<ElidedLabel*>(loaded_state_)->SetFullText(parts.join(QString::fromUtf8(" \u00b7 ")));
}

void MainWindow::ChooseAt(int position) {
  // Keys and list rows both arrive here unchecked. With three options, positions 0 to 2 pass; key
  // 4 gives position 3 and is ignored, as is a selected row beyond the options on offer.
  if (position < 0 || position >= session_.engine().option_count()) return;
  run_([this, position] { history_.Choose(position); });
}

void MainWindow::UpdateRecentDialogues() {
  // Clearing also deletes the actions the menu owns, and their connections with them, so the list
  // can be rebuilt on each change without old entries or repeated object names.
  recent_menu_->clear();
  const auto& files = session_.recent_dialogues();
  for (std::size_t k = 0; k < files.size(); ++k) {
    const QString file = QString::fromStdString(files[k]);
    // The first nine entries get the mnemonics 1 to 9 and the tenth gets 0. The file name is put
    // in by the last arg(), so a "%1" inside a path is not taken for a place marker.
    QAction* action = recent_menu_->addAction(QString("&%1 %2").arg(k + 1 == 10 ? 0 : k + 1).arg(file));
    action->setObjectName(QString("RecentDialogue%1").arg(k + 1));
    // The path is captured by value, since the session's list may have changed by the time the
    // entry is picked.
    connect(action, &QAction::triggered, this,
            [this, path = files[k]] { run_([this, path] { session_.LoadDialogue(DialogueFiles::Beside(path)); }); });
  }
  recent_menu_->setEnabled(!files.empty());
}

QAction* MainWindow::AddCommand(QMenu* menu, const char* caption, const char* name,
                                std::function<void()> command) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  // Every command added here goes through run_ without its caller having to do so. The action is
  // returned for callers that add a shortcut or enable and disable it later.
  connect(action, &QAction::triggered, this, [this, command = std::move(command)] { run_(command); });
  return action;
}

void MainWindow::BuildMenu() {
  // Capturing s by reference binds to the session itself and not to this local name, so the
  // closures remain valid after BuildMenu returns.
  Session& s = session_;
  // Every menu and command has a mnemonic (Alt and the underlined letter);
  // the texts themselves are the program's.
  QMenu* file = menuBar()->addMenu("&File");
  AddCommand(file, "&Load DLG + SCR", "LoadDLGSCR1", [&s] { s.ChooseAndLoadDialogue(); })
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  AddCommand(file, "Open &DAT File", "ReadDLGfromaDATFile1", [&s] { s.OpenDatArchive(); })
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  recent_menu_ = file->addMenu("&Recent Dialogues");
  recent_menu_->setObjectName("RecentDialogues");
  // No handler is connected: the check mark is itself the setting, read through reload_on_save().
  reload_on_save_ = file->addAction("Reload on &Save");
  reload_on_save_->setObjectName("ReloadOnSave");
  reload_on_save_->setCheckable(true);
  reload_on_save_->setChecked(true);
  reload_on_save_->setToolTip("Load the dialogue again when it, its script or a name file is saved, and walk back "
                              "to where the test was");
  QAction* quit = file->addAction("&Quit");
  quit->setObjectName("Quit1");
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Quitting closes the window, so it takes the same path through closeEvent, and the same
  // shutdown, as the window's own close button.
  connect(quit, &QAction::triggered, this, &QWidget::close);

  dat_menu_ = menuBar()->addMenu("D&AT File");
  AddCommand(dat_menu_, "Select another &DLG", "SelectanotherDLG1",
             [&s] { s.ChooseAnotherArchiveDialogue(); });

  QMenu* logs = menuBar()->addMenu("&Logs");
  AddCommand(logs, "View Scipt &execute log", "ViewSCRIPTlog1", [&s] { s.OpenScriptLog(); });
  AddCommand(logs, "View E&vent log", "ViewDialogErrorlog1", [&s] { s.OpenDialogueLog(); });

  QMenu* audio = menuBar()->addMenu("A&udio");
  AddCommand(audio, "&Stop audio", "Stopaudio1", [&s] { s.StopSpeech(); });

  QMenu* script = menuBar()->addMenu("&Script");
  AddCommand(script, "&Flush imported variables", "Flushimportedvariables1",
             [&s] { s.RestoreDefaultVariables(); });
  AddCommand(script, "Show &entire script", "Showentirescript1", [&s] { s.ShowWholeScript(); });
  AddCommand(script, "Script &Dependencies", "ScriptDependencies1", [&s] { s.ShowScriptReferences(); });
  dialog_stats_ = AddCommand(script, "Dialog S&tats", "DialogStats1", [&s] { s.ShowDialogueStats(); });
  script->addSeparator();
  test_from_here_ = AddCommand(script, "Test from &Here...", "TestFromHere", [this, &s] {
    if (s.start_lines.empty()) return;
    const auto row = s.env().ui().ChooseStartLine(s.start_lines);
    // The answer is a row in start_lines and not a line number: row 2 begins the test at
    // start_lines[2].number. No answer, or a row outside the list, leaves the walk as it is.
    if (!row || *row < 0 || *row >= static_cast<int>(s.start_lines.size())) return;
    history_.BeginTestAt(s.start_lines[static_cast<std::size_t>(*row)].number);
  });
  test_from_here_->setToolTip("Begin the test at an NPC line picked from a list, after the script's opening has run");
  script->addSeparator();
  skill_notes_ = script->addAction("Skill Tests as &Notes");
  skill_notes_->setObjectName("SkillTestsAsNotes");
  skill_notes_->setCheckable(true);
  skill_notes_->setToolTip(
      "Note on each option whether its skill tests (sk) pass, instead of showing the "
      "\"SKILL!\" box for each test");
  // The choice kept from the last run; the engine starts with the box.
  skill_notes_->setChecked(s.SkillTestsAsNotesKept());
  s.engine().set_skill_tests_as_notes(skill_notes_->isChecked());
  // Connected after the kept state has been set, so restoring it neither stores it again nor puts
  // a message in the status bar. That is also why the engine is told directly above.
  connect(skill_notes_, &QAction::toggled, this, [&s](bool on) {
    s.SetSkillTestsAsNotes(on);
    s.status.Set(on ? "Skill tests are notes on the options from the next line presented on."
                    : "Skill tests show the \"SKILL!\" box again from the next line presented on.");
  });

  QMenu* window = menuBar()->addMenu("&Window");
  // Takes a pointer to a member of ToolWindows, not a window, because windows_ is still empty
  // while the menu is built. The window is looked up when the command is used, and one that was
  // not supplied is passed over.
  auto show = [this](QWidget* ToolWindows::*which) {
    return [this, which] {
      if (windows_.*which != nullptr) ShowToolWindow(windows_.*which);
    };
  };
  auto add_window = [&](const char* caption, const char* name, QWidget* ToolWindows::*which) {
    QAction* action = window->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, show(which));
  };
  add_window("&Variable Editor", "VariableEditor1", &ToolWindows::variables);
  add_window("Script E&xecute Log", "ScriptExecuteLog1", &ToolWindows::script_execution);
  add_window("&Command Tracer", "CommandTracer1", &ToolWindows::command_tracer);
  add_window("Dialogue &Graph", "DialogueGraph", &ToolWindows::dialogue_graph);
  window->addSeparator();
  QAction* arrange = window->addAction("&Arrange");
  arrange->setObjectName("ArrangeWindows");
  arrange->setToolTip("Put the main window at the top left and every tool window beside or below it");
  connect(arrange, &QAction::triggered, this, [this] {
    // Like the guide's opener below, this step is set from outside and may be empty.
    if (arrange_windows_) arrange_windows_();
  });

  QMenu* help = menuBar()->addMenu("&Help");
  QAction* keyboard = help->addAction("&Keyboard");
  keyboard->setObjectName("KeyboardHelp");
  keyboard->setShortcut(QKeySequence(Qt::Key_F1));
  connect(keyboard, &QAction::triggered, this, show(&ToolWindows::keyboard));
  QAction* guide = help->addAction("&User Guide");
  guide->setObjectName("UserGuide");
  connect(guide, &QAction::triggered, this, [this] {
    if (open_user_guide_) open_user_guide_();
  });
  help->addSeparator();
  AddCommand(help, "&About", "About1", [&s] { s.ShowAbout(); });
}

void MainWindow::UpdateCommands() {
  begin_test_->setEnabled(session_.begin_test_enabled);
  // Needs both flags, unlike Begin Dialog Test, which needs only the first; either one turning
  // false disables it.
  test_from_here_->setEnabled(session_.begin_test_enabled && session_.dialog_stats_enabled);
  dialog_stats_->setEnabled(session_.dialog_stats_enabled);
  // A menu in the menu bar is shown or hidden through its action; the QMenu's own visibility is
  // that of the open popup.
  dat_menu_->menuAction()->setVisible(session_.dat_menu_visible);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == options_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // The filter runs before the list handles the event, so the modifiers are already those of
    // this click when doubleClicked is emitted. The event is then passed on, as swallowing it
    // would stop that signal.
    click_modifiers_ = static_cast<QMouseEvent*>(event)->modifiers();
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    // Set before the steps run, so a second close event, even one raised during them, does not
    // repeat them. before_close_ comes first because it may rely on a session that has not been
    // shut down.
    closed_ = true;
    if (before_close_) before_close_();
    run_([this] { session_.Shutdown(); });
  }
  event->accept();
  // Quits explicitly, since tool windows may still be open and would otherwise keep the message
  // loop running.
  QApplication::quit();
}

}  // namespace quorrin
