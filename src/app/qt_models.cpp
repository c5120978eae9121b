#include "app/qt_models.h"

#include <QApplication>
#include <QPalette>

#include "app/qt_text.h"

namespace quorrin {

// The core tells a model after a change; the views learn of it here, in the
// order Qt expects (a row count they have not seen yet is announced first).

TextLinesListModel::TextLinesListModel(TextLinesModel& lines, QObject* parent)
    : QAbstractListModel(parent), lines_(lines), shown_(static_cast<int>(lines.size())) {
  subscription_ = lines_.changed.Subscribe([this](TextLinesModel::Change change) {
    const int now = static_cast<int>(lines_.size());
    if (change == TextLinesModel::Change::kAppended && now > shown_) {
      beginInsertRows({}, shown_, now - 1);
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

int TextLinesListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

QVariant TextLinesListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= shown_) return {};
  return ToQt(lines_.lines().at(static_cast<std::size_t>(index.row())));
}

WorldVariablesModel::WorldVariablesModel(WorldVariables& vars, QObject* parent)
    : QAbstractTableModel(parent), vars_(vars), shown_(static_cast<int>(vars.rows().size())) {
  subscription_ = vars_.changed.Subscribe([this](WorldVariables::Change change, std::size_t row) {
    const int now = static_cast<int>(vars_.rows().size());
    if (change == WorldVariables::Change::kInsertedAtTop && now == shown_ + 1) {
      beginInsertRows({}, 0, 0);
      shown_ = now;
      endInsertRows();
    } else if (change == WorldVariables::Change::kValueChanged && now == shown_) {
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

QVariant WorldVariablesModel::data(const QModelIndex& index, int role) const {
  if ((role != Qt::DisplayRole && role != Qt::EditRole) || index.row() < 0 || index.row() >= shown_)
    return {};
  const WorldVariable& row = vars_.rows().at(static_cast<std::size_t>(index.row()));
  return ToQt(index.column() == 0 ? row.name : row.value);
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

bool WorldVariablesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != 1 || index.row() < 0 || index.row() >= shown_) return false;
  // The refusal box takes the focus from the cell's editor, which commits
  // the same text again as it closes: that second commit is not checked.
  if (checking_) return false;
  checking_ = true;
  const bool taken = vars_.SetValueAt(static_cast<std::size_t>(index.row()), FromQt(value.toString()));
  checking_ = false;
  return taken;
}

PlayerChoicesModel::PlayerChoicesModel(Session& session, QObject* parent)
    : QAbstractListModel(parent), session_(session) {
  DialogueEngine& engine = session.engine();
  subscriptions_.Add(engine.options().changed, [this](TextLinesModel::Change) { Refresh(); });
  subscriptions_.Add(engine.vars().changed, [this](WorldVariables::Change, std::size_t) {
    if (show_blocked_) Refresh();
  });
  Refresh();
}

void PlayerChoicesModel::set_show_blocked(bool shown) {
  show_blocked_ = shown;
  Refresh();
}

void PlayerChoicesModel::Refresh() {
  beginResetModel();
  DialogueEngine& engine = session_.engine();
  listed_ = engine.options().lines();
  // Row k of the list is listed option k; the engine sets an option's note
  // before it announces the row.
  listed_notes_.clear();
  for (std::size_t k = 0; k < listed_.size() && k < engine.listed_options.size(); ++k) {
    listed_notes_.push_back(engine.listed_options[k].skill_note);
  }
  listed_notes_.resize(listed_.size());
  blocked_.clear();
  if (show_blocked_) blocked_ = BlockedOptions(session_.engine(), session_.dialogue_library());
  endResetModel();
}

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
