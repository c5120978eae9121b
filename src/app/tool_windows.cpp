/*
 * Builds the tool windows over models of the session and its engine, and keeps them current
 * through subscriptions. A constructor lays out its widgets, connects its buttons and then
 * subscribes: a changed signal refreshes what is shown, a requested signal leads to
 * ShowToolWindow. OK in the log, about and references windows only hides them, so the same object
 * serves the next request. StartLineDialog works differently: its caller runs it modally through
 * Choose and gets the selection as the result.
 */
#include "app/tool_windows.h"

#include <QCheckBox>
#include <QConcatenateTablesProxyModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/qt_models.h"
#include "app/qt_text.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace quorrin {

void ShowToolWindow(QWidget* window) {
  window->show();
  // show() does nothing for a window that is already visible, so raise() is what brings an open
  // but covered one to the front.
  window->raise();
  // A list that grew while the window was closed shows its latest lines.
  for (QListView* list : window->findChildren<QListView*>()) list->scrollToBottom();
}

QString AboutDetails(const Session& session) {
  const std::string& game = session.game_folder();
  // The four values go in through one arg() call, which replaces all markers in a single pass.
  // With chained calls, a folder name containing "%3" would be taken for a marker by the next
  // call.
  return QString("Version %1\nProgram folder: %2\nGame folder: %3\n%4")
      .arg(QStringLiteral(QUORRIN_VERSION), ToQt(PathText(session.program_folder())),
           game.empty() ? QString("not known") : ToQt(game), ToQt(RegistryPlaceText()));
}

namespace {

QString Joined(const std::vector<std::string>& lines) {
  QStringList shown;
  for (const auto& line : lines) shown << ToQt(line);
  return shown.join('\n');
}

}  // namespace

void VariablesGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  // The base call comes first because it fills the font and palette from the model and would
  // overwrite changes made before it. The two tests are independent: a character row that also
  // changed is drawn bold and italic. A model that does not know a role returns an invalid value,
  // which reads as false.
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.data(kCharacterRowRole).toBool()) option->font.setItalic(true);
  if (index.data(kChangedByLastStepRole).toBool()) {
    option->font.setBold(true);
    option->backgroundBrush = option->palette.brush(QPalette::Highlight);
    option->palette.setBrush(QPalette::Text, option->palette.brush(QPalette::HighlightedText));
  }
}

// session_ is a reference, and the subscriptions capture this: the session must outlive the
// window, and no subscription may outlive it.
VariablesWindow::VariablesWindow(Session& session, WalkHistory& history, CharacterEditor& editor,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), session_(session) {
  setObjectName("vars");
  setWindowTitle("Dialog Variables");
  resize(330, 520);
  filter_ = new QLineEdit(this);
  filter_->setObjectName("VariablesFilter");
  filter_->setPlaceholderText("Filter variables");
  filter_->setClearButtonEnabled(true);
  filter_->setToolTip("Show the variables whose name holds this text, in any letter case");
  changed_only_ = new QCheckBox("Changed only", this);
  changed_only_->setObjectName("ChangedOnly");
  changed_only_->setToolTip(
      "Show only the variables whose value is not the 0 that Reset Variables gives them");

  // The character's rows first, then the world variables as filtered; a
  // value typed into the grid goes through the filter to its row.
  character_rows_ = new CharacterRowsModel(session.engine(), history, this);
  // Only the world variables sit behind this filter. The character's rows join the combined model
  // directly, so neither the text nor "Changed only" can hide them.
  filtered_ = new VariablesFilterModel(this);
  filtered_->setSourceModel(new WorldVariablesModel(session.engine().vars(), this, &history));
  // Rows are stacked in the order the sources are added: with two character rows, grid row 5 is
  // row 3 of the filtered model. The result has as many columns as the source with the fewest, so
  // a column added to one model alone does not appear.
  auto* rows = new QConcatenateTablesProxyModel(this);
  rows->addSourceModel(character_rows_);
  rows->addSourceModel(filtered_);

  grid_ = new QTableView(this);
  grid_->setObjectName("VariablesGrid");
  grid_->setModel(rows);
  // A view does not take ownership of its delegate, so the grid is also made its parent.
  grid_->setItemDelegate(new VariablesGridDelegate(grid_));
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  grid_->setColumnWidth(0, 170);
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  descriptions_ = new QPlainTextEdit(this);
  descriptions_->setReadOnly(true);
  auto* above = new QHBoxLayout;
  above->addWidget(filter_, 1);
  above->addWidget(changed_only_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(above);
  layout->addWidget(grid_, 3);
  layout->addWidget(new QLabel("Variable descriptions:", this));
  layout->addWidget(descriptions_, 1);
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) { filtered_->set_text(text); });
  connect(changed_only_, &QCheckBox::toggled, this, [this](bool on) { filtered_->set_changed_only(on); });
  subscriptions_.Add(session.engine().vars().descriptions().changed,
                     [this](TextLinesModel::Change) { ShowDescriptions(); });
  subscriptions_.Add(session.variables_window.requested, [this] { ShowToolWindow(this); });
  // The editor's OK (and a character file it loads) changes the character.
  subscriptions_.Add(editor.changed, [this] { character_rows_->Refresh(); });
}

// Rebuilds the whole text whatever the change was, which also resets the cursor and any selection
// in the box.
void VariablesWindow::ShowDescriptions() {
  descriptions_->setPlainText(Joined(session_.engine().vars().descriptions().lines()));
}

// The model is created before the QWidget base exists, so it cannot have the window as its parent
// yet. It starts without one, and the constructor delegated to adopts it.
TextLinesWindow::TextLinesWindow(const QString& caption, TextLinesModel& lines, bool multi_select,
                                 QWidget* parent)
    : TextLinesWindow(caption, new TextLinesListModel(lines, nullptr), multi_select, parent) {}

TextLinesWindow::TextLinesWindow(const QString& caption, QAbstractItemModel* model, bool multi_select,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setWindowTitle(caption);
  resize(520, 360);
  // From here the window deletes the model, so a subclass must pass one that nothing else owns.
  model->setParent(this);
  list_ = new QListView(this);
  list_->setModel(model);
  // The view measures one item and uses its size for the rest, which keeps long lists quick but
  // relies on rows of equal height.
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(multi_select ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
  // Scrolls to the end on every insertion, even while the user reads further up. Connecting after
  // setModel lets the view's own slot take in the new rows first.
  connect(model, &QAbstractItemModel::rowsInserted, list_, &QListView::scrollToBottom);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
}

CommandTracerWindow::CommandTracerWindow(Session& session, QWidget* parent)
    : TextLinesWindow("Dialog command output window", new TracerLinesModel(session.engine(), nullptr), false,
                      parent) {
  setObjectName("commandtracer");
  // The cast holds because the list shows exactly the model passed to the base constructor above;
  // a proxy model put between them would break it.
  auto* lines = static_cast<TracerLinesModel*>(list()->model());
  hide_params_ = new QCheckBox("Hide Param lines", this);
  hide_params_->setObjectName("HideParamLines");
  hide_params_->setToolTip("Leave out the \"Param k/n\" lines of the extended trace");
  auto* below = new QHBoxLayout;
  below->setContentsMargins(6, 2, 6, 4);
  below->addWidget(hide_params_);
  below->addStretch();
  // Relies on the base class having set a QVBoxLayout, so the box lands under the list.
  static_cast<QVBoxLayout*>(layout())->addLayout(below);
  connect(hide_params_, &QCheckBox::toggled, this, [lines](bool on) { lines->set_hide_params(on); });
  subscriptions_.Add(session.engine().show_tracer.requested, [this] { ShowToolWindow(this); });
}

// Unlike the tracer, this list allows several lines to be selected at once. Its text model belongs
// to the engine; the window owns only the list model wrapped around it.
ScriptExecutionWindow::ScriptExecutionWindow(Session& session, QWidget* parent)
    : TextLinesWindow("Script Execution Process Window", session.engine().script_execution(), true, parent) {
  setObjectName("scriptdebugger");
  subscriptions_.Add(session.engine().show_script_window.requested, [this] { ShowToolWindow(this); });
}

DialogueErrorLogWindow::DialogueErrorLogWindow(Session& session, Runner run, QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setObjectName("errorlog");
  setWindowTitle("DLG Error Log");
  resize(560, 380);
  memo_ = new QPlainTextEdit(this);
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  auto* ok = new QPushButton("OK", this);
  auto* edit = new QPushButton("Edit File", this);
  edit->setObjectName("Button2");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(edit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo_);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QWidget::hide);
  // run is copied into the slot because the parameter ends with the constructor, while the session
  // is captured by reference and must live on. The command goes through run since Qt does not
  // support exceptions leaving a slot.
  connect(edit, &QPushButton::clicked, this,
          [&session, run] { run([&session] { session.EditErrorLogFile(); }); });
  DialogueErrorLogModel& model = session.dialogue_library().error_log_model();
  // Capturing the local reference binds to the library's model itself, so it stays valid after the
  // constructor returns for as long as that model exists. New text does not open the window; that
  // takes the separate show request.
  subscriptions_.Add(model.memo.changed, [this, &model] { memo_->setPlainText(ToQt(model.memo.text())); });
  subscriptions_.Add(model.show.requested, [this] { ShowToolWindow(this); });
}

StartLineDialog::StartLineDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("startlinesel");
  setWindowTitle("Select start line for dialog");
  resize(540, 380);
  list_ = new QTreeWidget(this);
  list_->setObjectName("ListView1");
  list_->setHeaderLabels({"Index", "Text"});
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setColumnWidth(0, 70);
  list_->setColumnWidth(1, 420);
  auto* ok = new QPushButton("OK", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(ok, 0, Qt::AlignRight);
  // OK and a double click are the ways to accept. Escape or closing the window rejects, which
  // Choose reports as nullopt.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
}

// Returns the position in rows, not the number shown: for rows numbered 4, 9 and 12, choosing the
// second gives 1, not 9. This needs the items to stay in insertion order, so the list must not be
// sorted.
std::optional<int> StartLineDialog::Choose(const std::vector<StartLineRow>& rows) {
  // The dialog can be used again, so rows from an earlier call are removed first.
  list_->clear();
  for (const auto& row : rows)
    list_->addTopLevelItem(new QTreeWidgetItem({QString::number(row.number), ToQt(row.text)}));
  // The first line is selected, so OK at once starts where the list begins.
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
  if (exec() != QDialog::Accepted) return std::nullopt;
  const QTreeWidgetItem* current = list_->currentItem();
  // With no rows there is no current item, and a Ctrl+click can deselect the current one. OK then
  // counts as no choice.
  if (current == nullptr || !current->isSelected()) return std::nullopt;
  return list_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(current));
}

AboutWindow::AboutWindow(Session& session, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("abtbox");
  setWindowTitle("About Quorrin");
  auto* group = new QGroupBox(this);
  label_ = new QLabel(group);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(label_);
  details_ = new QLabel(this);
  details_->setObjectName("AboutDetails");
  details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Read once, at construction, whereas label_ follows about_text through the subscription below.
  details_->setText(AboutDetails(session));
  auto* ok = new QPushButton("OK", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(details_);
  layout->addWidget(ok, 0, Qt::AlignCenter);
  connect(ok, &QPushButton::clicked, this, &QWidget::hide);
  subscriptions_.Add(session.about_text.changed,
                     [this, &session] { label_->setText(ToQt(session.about_text.text())); });
  subscriptions_.Add(session.about_window.requested, [this] { ShowToolWindow(this); });
}

ScriptReferencesWindow::ScriptReferencesWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setObjectName("scriptrefwindow");
  setWindowTitle("References to other scripts");
  resize(380, 280);
  list_ = new QListView(this);
  // The QWidget base is already built at this point, so the model can take the window as its
  // parent directly.
  list_->setModel(new TextLinesListModel(session.script_references, this));
  auto* ok = new QPushButton("OK", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(ok, 0, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, this, &QWidget::hide);
  subscriptions_.Add(session.script_references_window.requested, [this] { ShowToolWindow(this); });
}

}  // namespace quorrin
