#pragma once
// Qt item models over the core's plain models, so the windows show exactly
// what the engine holds and a value typed into the variables grid goes
// straight into the world variables.

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/blocked_options.h"
#include "analysis/walk_history.h"
#include "engine/session.h"
#include "engine/world_variables.h"
#include "platform/models.h"

namespace quorrin {

// The lines of a TextLinesModel, one row each.
class TextLinesListModel : public QAbstractListModel {
 public:
  TextLinesListModel(TextLinesModel& lines, QObject* parent);
  ~TextLinesListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  TextLinesModel& lines_;
  int subscription_;
  int shown_ = 0;  // rows the views know of
};

// Roles of the "Dialog Variables" grid's rows, for the delegate that draws
// them: a row the last step of the walk changed (bool), and a row of the
// test character shown above the world variables (bool).
inline constexpr int kChangedByLastStepRole = Qt::UserRole + 1;
inline constexpr int kCharacterRowRole = Qt::UserRole + 2;

// The world variables as the "Dialog Variables" grid: "Variable" and an
// editable "Value". A typed value that is no whole number is refused with a
// box (WorldVariables::SetValueAt) and the cell keeps its value. With a
// walk history, the rows its last step changed answer true to
// kChangedByLastStepRole and say in their tool tip what they held before.
class WorldVariablesModel : public QAbstractTableModel {
 public:
  WorldVariablesModel(WorldVariables& vars, QObject* parent, WalkHistory* history = nullptr);
  ~WorldVariablesModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  // The value the last step changed the row from, or nullptr.
  const std::string* ChangedFrom(int row) const;

  WorldVariables& vars_;
  const WalkHistory* history_;
  int subscription_;
  int shown_ = 0;
  bool checking_ = false;  // a typed value is being checked
  Subscriptions subscriptions_;
};

// Two rows of the test character for the top of the variables grid, read
// only: "NPC reaction" and "Money". They are no world variables: nothing
// saves, compares or restores them as such. Refresh reads the character
// again (after the character editor applied); a step of the walk history
// refreshes them itself.
class CharacterRowsModel : public QAbstractTableModel {
 public:
  CharacterRowsModel(const DialogueEngine& engine, WalkHistory& history, QObject* parent);

  void Refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::int32_t ValueAt(int row) const;
  std::optional<std::int32_t> ChangedFrom(int row) const;

  const DialogueEngine& engine_;
  const WalkHistory& history_;
  std::int32_t shown_reaction_;
  std::int32_t shown_money_;
  Subscriptions subscriptions_;
};

// The variables grid's filter: rows whose name holds the filter text (any
// letter case), and with "changed only" those whose value is not the "0"
// that "Reset Variables" gives every row. Edits pass through to the row.
class VariablesFilterModel : public QSortFilterProxyModel {
 public:
  explicit VariablesFilterModel(QObject* parent);
  void set_text(const QString& text);
  void set_changed_only(bool changed_only);

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  QString text_;
  bool changed_only_ = false;
};

// The command tracer's lines, each condition and action line followed by
// its items in words (TraceLineNotes): what each item read and whether it
// held, as the walk tested it. With hide_params, the extended trace's
// "Param k/n" lines are left out.
class TracerLinesModel : public QAbstractListModel {
 public:
  // Whether a row is a note under a traced line (bool).
  static constexpr int kNoteRole = Qt::UserRole + 1;

  TracerLinesModel(DialogueEngine& engine, QObject* parent);
  ~TracerLinesModel() override;

  void set_hide_params(bool hidden);
  bool hide_params() const { return hide_params_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  struct Entry {
    std::string line;
    std::vector<std::string> notes;
    bool param = false;
  };
  struct Row {
    std::size_t entry;
    int note;  // -1: the line itself
  };
  Entry MakeEntry(std::size_t index) const;
  void AddRows(std::size_t entry, std::vector<Row>& rows) const;
  void Rebuild();

  DialogueEngine& engine_;
  int subscription_;
  std::vector<Entry> entries_;
  std::vector<Row> rows_;
  bool hide_params_ = false;
};

// The main window's "Player Choices": the options listed, then, while
// "Show blocked options" is on, the options of the line whose conditions
// fail, greyed, each with the first condition that fails and what it read.
// While skill tests are notes, an option evaluated with skill tests carries
// their note: "Flour.   [Repair above 2: passes]".
class PlayerChoicesModel : public QAbstractListModel {
 public:
  PlayerChoicesModel(Session& session, QObject* parent);

  void set_show_blocked(bool shown);
  // The blocked option a row shows, or nothing for a listed one.
  const BlockedOption* BlockedAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void Refresh();

  Session& session_;
  std::vector<std::string> listed_;
  std::vector<std::string> listed_notes_;  // the skill note of each listed row
  std::vector<BlockedOption> blocked_;
  bool show_blocked_ = false;
  Subscriptions subscriptions_;
};

}  // namespace quorrin
