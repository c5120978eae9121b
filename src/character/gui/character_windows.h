#pragma once
// The character editor's windows: CharacterEditorWindow ("Edit Character
// attributes") and SkillsWindow ("Skills"). They show the editor model's
// controls and forward every typed text and click to it; the rules live in
// the model.

#include <QWidget>
#include <array>
#include <functional>

#include "character/character_editor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quorrin {

// A text field with an up-down beside it, bound to an UpDownField.
class UpDownEdit : public QWidget {
 public:
  // `click` runs for a click on the up-down with +1 or -1; by default the
  // field itself moves.
  UpDownEdit(UpDownField& field, std::function<void(int)> click, QWidget* parent, int width_chars = 4);
  void Refresh();
  // Runs when the user is done typing (leaves the field or presses Enter).
  void set_confirm(std::function<void()> confirm) { confirm_ = std::move(confirm); }
  QLineEdit* edit() const { return edit_; }
  QToolButton* up() const { return up_; }
  QToolButton* down() const { return down_; }

 private:
  UpDownField& field_;
  std::function<void()> confirm_;
  QLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
};

class CharacterEditorWindow : public QWidget {
 public:
  CharacterEditorWindow(CharacterEditor& editor, QWidget* parent = nullptr);
  void Refresh();

  QLineEdit* name_edit() const { return namebox_; }
  UpDownEdit* stat(int index) const { return stats_.at(static_cast<std::size_t>(index)); }
  QComboBox* gender_list() const { return genderbox_; }
  QComboBox* race_list() const { return racebox_; }
  QComboBox* armor_list() const { return armorbox_; }
  UpDownEdit* magical_aptitude() const { return magical_; }
  UpDownEdit* tech_aptitude() const { return tech_; }
  QLineEdit* money_edit() const { return money_; }
  QPushButton* button(const char* caption) const;
  // "Changes not in effect: press OK" while a control differs from the test
  // character, otherwise "Values in effect".
  QLabel* in_effect_note() const { return in_effect_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CharacterEditor& editor_;
  QLineEdit* namebox_;
  std::array<UpDownEdit*, 8> stats_{};
  QComboBox* genderbox_;
  QComboBox* racebox_;
  QComboBox* armorbox_;
  UpDownEdit* level_;
  UpDownEdit* magical_;
  UpDownEdit* tech_;
  QLineEdit* money_;
  QCheckBox* daytime_;
  QCheckBox* metbefore_;
  QCheckBox* npcisfollower_;
  UpDownEdit* reaction_;
  UpDownEdit* hour_;
  UpDownEdit* minute_;
  QLabel* in_effect_;
  QPushButton* ok_ = nullptr;
  Subscriptions subscriptions_;

  // Says whether the controls are in effect; OK becomes the default button
  // while they are not.
  void ShowInEffect();
};

class SkillsWindow : public QWidget {
 public:
  SkillsWindow(SkillsEditor& skills, QWidget* parent = nullptr);
  void Refresh();
  UpDownEdit* skill(int k) const { return fields_.at(static_cast<std::size_t>(k)); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  SkillsEditor& skills_;
  std::array<UpDownEdit*, 16> fields_{};
  Subscriptions subscriptions_;
};

}  // namespace quorrin
