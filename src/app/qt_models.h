#pragma once
// Qt item models over the core's plain models, so the windows show exactly
// what the engine holds and a value typed into the variables grid goes
// straight into the world variables.

#include <QAbstractListModel>
#include <QAbstractTableModel>

#include <vector>

#include "analysis/blocked_options.h"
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

// The world variables as the "Dialog Variables" grid: "Variable" and an
// editable "Value". A typed value that is no whole number is refused with a
// box (WorldVariables::SetValueAt) and the cell keeps its value.
class WorldVariablesModel : public QAbstractTableModel {
 public:
  WorldVariablesModel(WorldVariables& vars, QObject* parent);
  ~WorldVariablesModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  WorldVariables& vars_;
  int subscription_;
  int shown_ = 0;
  bool checking_ = false;  // a typed value is being checked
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
