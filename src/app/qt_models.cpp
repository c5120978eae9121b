/*
 * Adapts the engine's lines, world variables, test character, command trace and player options to
 * Qt views. Subscriptions made in the constructors drive the flow: the core changes, a callback
 * compares its state with what the views were last told, then announces inserted rows, changed
 * cells or a full reset. To keep row counts in step with those signals, the models answer from a
 * remembered count or from their own copies. Edits go the other way in one place, where a typed
 * value is handed to the world variables. The models hold references to the core objects, which
 * must outlive them.
 */
#include "app/qt_models.h"

#include <QApplication>
#include <QPalette>

#include "analysis/item_meaning.h"
#include "app/qt_text.h"
#include "text/numbers.h"

namespace quorrin {

// The core tells a model after a change; the views learn of it here, in the
// order Qt expects (a row count they have not seen yet is announced first).

TextLinesListModel::TextLinesListModel(TextLinesModel& lines, QObject* parent)
    : QAbstractListModel(parent), lines_(lines), shown_(static_cast<int>(lines.size())) {
  // An append is announced as an insertion, which lets views keep their selection and scroll
  // position; a reset drops both. With 3 rows shown and 5 lines now, rows 3 to 4 are inserted. A
  // notice whose count did not grow falls through to the reset.
  subscription_ = lines_.changed.Subscribe([this](TextLinesModel::Change change) {
    const int now = static_cast<int>(lines_.size());
    if (change == TextLinesModel::Change::kAppended && now > shown_) {
      beginInsertRows({}, shown_, now - 1);
      // The count moves between the begin and end calls because views may ask for rowCount on
      // either side and must get the old number before and the new one after.
      shown_ = now;
      endInsertRows();
    } else {
      beginResetModel();
      shown_ = now;
      endResetModel();
    }
  });
}

TextLinesListModel::~TextLinesListModel() { lines_.changed.Unsubscribe(subscription_); }

// A flat list has no children, so a valid parent answers 0, as Qt expects of list and table
// models.
int TextLinesListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

QVariant TextLinesListModel::data(const QModelIndex& index, int role) const {
  // Bounded by the announced count, not by the size of the core list: a line the views have not
  // been told of yet stays out of reach.
  if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= shown_) return {};
  return ToQt(lines_.lines().at(static_cast<std::size_t>(index.row())));
}

WorldVariablesModel::WorldVariablesModel(WorldVariables& vars, QObject* parent, WalkHistory* history)
    : QAbstractTableModel(parent),
      vars_(vars),
      history_(history),
      shown_(static_cast<int>(vars.rows().size())) {
  // A step can mark a row whose value stays the same and must unmark the rows of the step before,
  // so both columns of the whole grid are announced, for the two marking roles alone. The row
  // check avoids building an index for row -1 in an empty grid.
  if (history != nullptr) {
    subscriptions_.Add(history->stepped, [this] {
      if (shown_ > 0) {
        emit dataChanged(index(0, 0), index(shown_ - 1, 1), {kChangedByLastStepRole, Qt::ToolTipRole});
      }
    });
  }
  subscription_ = vars_.changed.Subscribe([this](WorldVariables::Change change, std::size_t row) {
    const int now = static_cast<int>(vars_.rows().size());
    // The insertion is announced only when exactly one row is new, since it names row 0 alone.
    // With 4 rows shown and 6 now, the reset below is taken instead, which is right for whatever
    // else changed.
    if (change == WorldVariables::Change::kInsertedAtTop && now == shown_ + 1) {
      beginInsertRows({}, 0, 0);
      shown_ = now;
      endInsertRows();
    } else if (change == WorldVariables::Change::kValueChanged && now == shown_) {
      // Only the value cell is announced; a changed value leaves the name in column 0 as it was.
      const auto cell = index(static_cast<int>(row), 1);
      emit dataChanged(cell, cell);
    } else {
      beginResetModel();
      shown_ = now;
      endResetModel();
    }
  });
}

WorldVariablesModel::~WorldVariablesModel() { vars_.changed.Unsubscribe(subscription_); }

int WorldVariablesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int WorldVariablesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

// Looks the row up by variable name, so rows shifting down after an insertion at the top do not
// disturb the marks. The pointer leads into the history's last step: use it at once and do not
// keep it.
const std::string* WorldVariablesModel::ChangedFrom(int row) const {
  if (history_ == nullptr) return nullptr;
  const auto& changed = history_->last_step().variables;
  const auto found = changed.find(vars_.rows().at(static_cast<std::size_t>(row)).name);
  return found == changed.end() ? nullptr : &found->second;
}

QVariant WorldVariablesModel::data(const QModelIndex& index, int role) const {
  if (index.row() < 0 || index.row() >= shown_) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      const WorldVariable& row = vars_.rows().at(static_cast<std::size_t>(index.row()));
      return ToQt(index.column() == 0 ? row.name : row.value);
    }
    case kChangedByLastStepRole:
      return ChangedFrom(index.row()) != nullptr;
    case Qt::ToolTipRole:
      if (const std::string* was = ChangedFrom(index.row())) {
        return ToQt("Changed by the last step, from " + (was->empty() ? std::string("empty text") : *was));
      }
      return {};
    default:
      return {};
  }
}

QVariant WorldVariablesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return section == 0 ? QStringLiteral("Variable") : QStringLiteral("Value");
}

Qt::ItemFlags WorldVariablesModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (index.column() == 1) flags |= Qt::ItemIsEditable;
  return flags;
}

// Returns whether the world variables took the value. No dataChanged is sent from here; the cell
// is announced by the subscription when the variables report the change.
bool WorldVariablesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != 1 || index.row() < 0 || index.row() >= shown_) return false;
  // The refusal box takes the focus from the cell's editor, which commits
  // the same text again as it closes: that second commit is not checked.
  if (checking_) return false;
  // Set before the call because the refusal box runs inside SetValueAt, and the second commit
  // arrives here while that call is still on the stack.
  checking_ = true;
  const bool taken = vars_.SetValueAt(static_cast<std::size_t>(index.row()), FromQt(value.toString()));
  checking_ = false;
  return taken;
}

CharacterRowsModel::CharacterRowsModel(const DialogueEngine& engine, WalkHistory& history, QObject* parent)
    : QAbstractTableModel(parent),
      engine_(engine),
      history_(history),
      shown_reaction_(engine.character().reaction),
      shown_money_(engine.character().money) {
  // Refresh announces new values only if they differ, but the marks may change even when the
  // values do not, so they are announced after it on every step.
  subscriptions_.Add(history.stepped, [this] {
    Refresh();
    emit dataChanged(index(0, 0), index(1, 1), {kChangedByLastStepRole, Qt::ToolTipRole});
  });
}

// Compares with the copies the views last saw, so calling it without a change costs nothing and
// sends no signal. The copies are updated before the signal because views read them back through
// data.
void CharacterRowsModel::Refresh() {
  const TestCharacter& character = engine_.character();
  if (character.reaction == shown_reaction_ && character.money == shown_money_) return;
  shown_reaction_ = character.reaction;
  shown_money_ = character.money;
  emit dataChanged(index(0, 1), index(1, 1), {Qt::DisplayRole});
}

int CharacterRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

int CharacterRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

std::int32_t CharacterRowsModel::ValueAt(int row) const { return row == 0 ? shown_reaction_ : shown_money_; }

// Empty means the last step left the value alone. An optional is needed because 0 is a possible
// earlier value: it still marks the row and reads "from 0" in the tool tip.
std::optional<std::int32_t> CharacterRowsModel::ChangedFrom(int row) const {
  const StepChanges& changes = history_.last_step();
  return row == 0 ? changes.reaction_before : changes.money_before;
}

QVariant CharacterRowsModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  if (row < 0 || row > 1) return {};
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == 0) return row == 0 ? QStringLiteral("NPC reaction") : QStringLiteral("Money");
      return ToQt(IntToStr(ValueAt(row)));
    case kCharacterRowRole:
      return true;
    case kChangedByLastStepRole:
      return ChangedFrom(row).has_value();
    case Qt::ToolTipRole: {
      std::string tip = "The test character's; Edit Character changes it.";
      if (auto was = ChangedFrom(row)) tip += " Changed by the last step, from " + IntToStr(*was);
      return ToQt(tip);
    }
    default:
      return {};
  }
}

QVariant CharacterRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return section == 0 ? QStringLiteral("Variable") : QStringLiteral("Value");
}

Qt::ItemFlags CharacterRowsModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

VariablesFilterModel::VariablesFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void VariablesFilterModel::set_text(const QString& text) {
  text_ = text;
  invalidateRowsFilter();
}

void VariablesFilterModel::set_changed_only(bool changed_only) {
  changed_only_ = changed_only;
  invalidateRowsFilter();
}

// Both conditions must hold, and an empty filter text accepts any name. The value is compared as
// text, so with "changed only" on, "0" is hidden while "00" or an empty value stays.
bool VariablesFilterModel::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
  const QAbstractItemModel* source = sourceModel();
  if (!text_.isEmpty() &&
      !source->index(source_row, 0, source_parent).data().toString().contains(text_, Qt::CaseInsensitive)) {
    return false;
  }
  // "Reset Variables" sets every row to 0, rows the dialogue added included.
  return !changed_only_ ||
         source->index(source_row, 1, source_parent).data().toString() != QStringLiteral("0");
}

// Keeps two levels: entries_ has one item per traced line, hidden or not, and rows_ is the flat
// list the views see, pointing into entries_. Lines traced before the model existed are taken in
// here.
TracerLinesModel::TracerLinesModel(DialogueEngine& engine, QObject* parent)
    : QAbstractListModel(parent), engine_(engine) {
  for (std::size_t i = 0; i < engine.tracer().size(); ++i) entries_.push_back(MakeEntry(i));
  Rebuild();
  // The notes live here only: the engine's tracer stays as the walk wrote it.
  subscription_ = engine.tracer().changed.Subscribe([this](TextLinesModel::Change change) {
    const std::size_t lines = engine_.tracer().size();
    // Entries can grow before the insertion is announced because rowCount and data go by rows_. If
    // 5 rows are shown and a line with 2 notes arrives, 3 rows are added, announced as 5 to 7.
    if (change == TextLinesModel::Change::kAppended && lines > entries_.size()) {
      std::vector<Row> added;
      for (std::size_t i = entries_.size(); i < lines; ++i) {
        entries_.push_back(MakeEntry(i));
        AddRows(i, added);
      }
      // A hidden parameter line adds an entry but no row, and Qt does not accept an empty
      // insertion range. The entry is kept so that it can be shown later and the count still
      // matches the tracer.
      if (added.empty()) return;
      const int first = static_cast<int>(rows_.size());
      beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
      rows_.insert(rows_.end(), added.begin(), added.end());
      endInsertRows();
      return;
    }
    beginResetModel();
    entries_.clear();
    for (std::size_t i = 0; i < lines; ++i) entries_.push_back(MakeEntry(i));
    Rebuild();
    endResetModel();
  });
}

TracerLinesModel::~TracerLinesModel() { engine_.tracer().changed.Unsubscribe(subscription_); }

TracerLinesModel::Entry TracerLinesModel::MakeEntry(std::size_t index) const {
  const TraceLineInfo& info = engine_.tracer().info(index);
  return {engine_.tracer().lines()[index], TraceLineNotes(info), info.role == TraceLineInfo::Role::kParam};
}

// Appends to the given list rather than to rows_, so that new rows can be counted before they are
// announced. Entry 4 with two notes gives {4, -1}, {4, 0}, {4, 1}; a hidden parameter line takes
// its notes with it.
void TracerLinesModel::AddRows(std::size_t entry, std::vector<Row>& rows) const {
  const Entry& e = entries_[entry];
  if (hide_params_ && e.param) return;
  rows.push_back({entry, -1});
  for (std::size_t k = 0; k < e.notes.size(); ++k) rows.push_back({entry, static_cast<int>(k)});
}

// Sends no signals: once views are attached, call it between beginResetModel and endResetModel.
void TracerLinesModel::Rebuild() {
  rows_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) AddRows(i, rows_);
}

void TracerLinesModel::set_hide_params(bool hidden) {
  if (hidden == hide_params_) return;
  beginResetModel();
  hide_params_ = hidden;
  Rebuild();
  endResetModel();
}

int TracerLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TracerLinesModel::data(const QModelIndex& index, int role) const {
  if (index.row() < 0 || index.row() >= static_cast<int>(rows_.size())) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  const Entry& entry = entries_[row.entry];
  switch (role) {
    case Qt::DisplayRole:
      return ToQt(row.note < 0 ? entry.line : entry.notes[static_cast<std::size_t>(row.note)]);
    case kNoteRole:
      return row.note >= 0;
    default:
      return {};
  }
}

PlayerChoicesModel::PlayerChoicesModel(Session& session, QObject* parent)
    : QAbstractListModel(parent), session_(session) {
  DialogueEngine& engine = session.engine();
  subscriptions_.Add(engine.options().changed, [this](TextLinesModel::Change) { Refresh(); });
  // Variables can decide which options are blocked, so a change matters only while blocked ones
  // are shown.
  subscriptions_.Add(engine.vars().changed, [this](WorldVariables::Change, std::size_t) {
    if (show_blocked_) Refresh();
  });
  Refresh();
}

void PlayerChoicesModel::set_show_blocked(bool shown) {
  show_blocked_ = shown;
  Refresh();
}

// Takes copies of both lists inside one reset, so row numbers stay consistent until the next
// refresh even if the engine moves on.
void PlayerChoicesModel::Refresh() {
  beginResetModel();
  DialogueEngine& engine = session_.engine();
  listed_ = engine.options().lines();
  // Row k of the list is listed option k; the engine sets an option's note
  // before it announces the row.
  listed_notes_.clear();
  for (std::size_t k = 0; k < listed_.size() && k < engine.listed_options().size(); ++k) {
    listed_notes_.push_back(engine.listed_options()[k].skill_note);
  }
  // Pads with empty notes when there are more lines than listed options, so each listed row has a
  // note to look up: 3 lines and 2 options leave the third note empty.
  listed_notes_.resize(listed_.size());
  blocked_.clear();
  if (show_blocked_) blocked_ = BlockedOptions(session_.engine(), session_.dialogue_library());
  endResetModel();
}

// Blocked options follow the listed ones. With 3 listed, row 4 is blocked option 1, while row 2
// gives -1 and so nullptr. The pointer is good until the next refresh replaces the list.
const BlockedOption* PlayerChoicesModel::BlockedAt(int row) const {
  const int k = row - static_cast<int>(listed_.size());
  if (k < 0 || k >= static_cast<int>(blocked_.size())) return nullptr;
  return &blocked_[static_cast<std::size_t>(k)];
}

int PlayerChoicesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(listed_.size() + blocked_.size());
}

QVariant PlayerChoicesModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  if (row < 0 || row >= rowCount()) return {};
  const BlockedOption* blocked = BlockedAt(row);
  if (blocked == nullptr) {
    const auto k = static_cast<std::size_t>(row);
    const std::string& note = listed_notes_.at(k);
    switch (role) {
      case Qt::DisplayRole:
        return ToQt(listed_.at(k) + (note.empty() ? "" : "   [" + note + "]"));
      case Qt::ToolTipRole:
        return note.empty() ? QVariant() : ToQt("Skill tests: " + note);
      default:
        return {};
    }
  }
  const std::string note = blocked->skill_note.empty() ? "" : "   [" + blocked->skill_note + "]";
  switch (role) {
    case Qt::DisplayRole: {
      // A blocked option's text gets its line number here, when it is drawn, as in "(12) "; listed
      // rows show the engine's line as it stands.
      const std::string number =
          session_.engine().show_line_numbers() ? "(" + std::to_string(blocked->number) + ") " : "";
      return ToQt(number + blocked->text + "   [blocked: " + blocked->why + "]" + note);
    }
    case Qt::ForegroundRole:
      // Greyed as the palette greys what cannot be used, light or dark.
      return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    case Qt::ToolTipRole:
      return ToQt("Blocked: " + blocked->why + ". Hold Ctrl and double-click to choose it anyway.");
    default:
      return {};
  }
}

}  // namespace quorrin
