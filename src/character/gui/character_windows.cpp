/*
 * Puts the editor models on screen with Qt widgets and keeps the two in step. What the user types,
 * picks or clicks goes into the model; when the model reports a change, Refresh copies its values
 * back into the widgets and shows or hides the window. The handlers listen to textEdited,
 * activated and clicked, which setText, setCurrentIndex and setChecked do not send, so filling the
 * widgets does not come back as input. The windows and fields hold references to the models, which
 * have to outlive them.
 */
#include "character/gui/character_windows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/encoding.h"

namespace quorrin {

namespace {

// Model texts hold Windows-1252 bytes while Qt works in Unicode: Shown converts on the way to a
// widget, Typed on the way back.
QString Shown(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }
std::string Typed(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

// Shows a value in a field without sending it back as typed.
void SetText(QLineEdit* edit, const QString& text) {
  // setText puts the cursor at the end and drops the undo history, so an equal text is left alone:
  // a refresh in the middle of typing then does not move the cursor.
  if (edit->text() != text) edit->setText(text);
}

// Adds the names in array order, so an entry's position is the index the model works with; Refresh
// and the Choose handlers pass it on without a lookup.
QComboBox* ListOf(const auto& names, QWidget* parent) {
  auto* box = new QComboBox(parent);
  for (std::string_view name : names)
    box->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  return box;
}

}  // namespace

UpDownEdit::UpDownEdit(UpDownField& field, std::function<void(int)> click, QWidget* parent, int width_chars)
    : QWidget(parent), field_(field) {
  edit_ = new QLineEdit(this);
  // Room for width_chars zeros plus 12 pixels: with zeros 8 pixels wide, 2 characters give 28 and
  // the default 4 give 44.
  edit_->setFixedWidth(edit_->fontMetrics().horizontalAdvance('0') * width_chars + 12);
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {up_, down_}) button->setFixedSize(16, 12);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  arrows->addWidget(up_);
  arrows->addWidget(down_);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  layout->addWidget(edit_);
  layout->addLayout(arrows);
  // Has to come before the connects below, since each arrow's handler copies click.
  if (!click) click = [this](int step) { field_.Click(step); };
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { field_.Type(Typed(text)); });
  // confirm_ is looked up when the signal arrives, because set_confirm is called after
  // construction; until then, finishing an edit does nothing.
  connect(edit_, &QLineEdit::editingFinished, this, [this] {
    if (confirm_) confirm_();
  });
  connect(up_, &QToolButton::clicked, this, [this, click] {
    click(+1);
    Refresh();
  });
  connect(down_, &QToolButton::clicked, this, [this, click] {
    click(-1);
    Refresh();
  });
  Refresh();
}

void UpDownEdit::Refresh() { SetText(edit_, Shown(field_.text())); }

// The order of the steps matters: widgets and their handlers first, then the ShowInEffect
// connections, then the subscriptions, and Refresh last. Refresh uses the widgets unchecked, among
// them ok_, which is nullptr until the buttons exist.
CharacterEditorWindow::CharacterEditorWindow(CharacterEditor& editor, QWidget* parent)
    : QWidget(parent, Qt::Window), editor_(editor) {
  setObjectName("Charcreatewnd");
  setWindowTitle("Edit Character attributes");
  // Refers to the editor's own controls, so the lambdas that capture c by reference stay valid
  // after the constructor returns.
  CharacterControls& c = editor.controls();

  namebox_ = new QLineEdit(this);
  connect(namebox_, &QLineEdit::textEdited, this, [&c](const QString& text) { c.name = Typed(text); });

  auto* attributes = new QGridLayout;
  // Four attributes to a row, each label above its field: for i = 5 the label goes to row 2,
  // column 1 and the field to row 3, column 1.
  for (std::size_t i = 0; i < stats_.size(); ++i) {
    stats_[i] = new UpDownEdit(c.stats[i], nullptr, this, 2);
    attributes->addWidget(new QLabel(Shown(std::string(kStatLabels[i])), this), static_cast<int>(i / 4) * 2,
                          static_cast<int>(i % 4));
    attributes->addWidget(stats_[i], static_cast<int>(i / 4) * 2 + 1, static_cast<int>(i % 4));
  }

  genderbox_ = ListOf(kGenderNames, this);
  racebox_ = ListOf(kRaceNames, this);
  armorbox_ = ListOf(kArmorNames, this);
  // activated also fires when the current entry is picked again, but not when Refresh sets the
  // index. With currentIndexChanged, a refresh that moves the index would count as a new choice.
  connect(genderbox_, &QComboBox::activated, this, [&editor](int index) { editor.ChooseGender(index); });
  connect(racebox_, &QComboBox::activated, this, [&editor](int index) { editor.ChooseRace(index); });
  connect(armorbox_, &QComboBox::activated, this, [&editor](int index) { editor.ChooseArmor(index); });

  level_ = new UpDownEdit(c.level, nullptr, this);
  magical_ = new UpDownEdit(
      c.magical_aptitude, [&editor](int step) { editor.StepMagicalAptitude(step); }, this);
  tech_ = new UpDownEdit(
      c.tech_aptitude, [&editor](int step) { editor.StepTechAptitude(step); }, this);
  money_ = new QLineEdit(this);
  connect(money_, &QLineEdit::textEdited, this, [&c](const QString& text) { c.money_text = Typed(text); });

  auto* form = new QGridLayout;
  int row = 0;
  auto add_row = [&](const char* label, QWidget* widget) {
    form->addWidget(new QLabel(label, this), row, 0);
    form->addWidget(widget, row++, 1, Qt::AlignLeft);
  };
  // A typed number is checked once the user is done with the field; the
  // refusal names the field by its label.
  auto confirm = [&editor, &c](UpDownEdit* field, UpDownField& value, std::string name) {
    // value refers to a control inside the editor and may be captured by reference; name belongs
    // to this call and has to be copied.
    field->set_confirm([&editor, &value, name] { editor.FieldConfirmed(value, name); });
  };
  for (std::size_t i = 0; i < stats_.size(); ++i) confirm(stats_[i], c.stats[i], std::string(kStatLabels[i]));
  confirm(level_, c.level, "Level");
  confirm(magical_, c.magical_aptitude, "Magical Aptitude");
  confirm(tech_, c.tech_aptitude, "Tech Aptitude");
  connect(money_, &QLineEdit::editingFinished, this, [&editor] { editor.MoneyConfirmed("Money"); });

  add_row("Name:", namebox_);
  add_row("Gender", genderbox_);
  add_row("Race", racebox_);
  add_row("Armor", armorbox_);
  add_row("Level", level_);
  add_row("Magical Aptitude", magical_);
  add_row("Tech Aptitude", tech_);
  add_row("Money", money_);

  auto* settings = new QGroupBox("Global Settings", this);
  daytime_ = new QCheckBox("Daytime", settings);
  metbefore_ = new QCheckBox("NPC has met player before", settings);
  npcisfollower_ = new QCheckBox("NPC is a follower of player", settings);
  // clicked and not toggled: setChecked in Refresh would send toggled and write the value back
  // into the model.
  connect(daytime_, &QCheckBox::clicked, this, [&c](bool on) { c.daytime = on; });
  connect(metbefore_, &QCheckBox::clicked, this, [&c](bool on) { c.met_before = on; });
  connect(npcisfollower_, &QCheckBox::clicked, this, [&c](bool on) { c.npc_is_follower = on; });
  reaction_ = new UpDownEdit(c.reaction, nullptr, settings);
  hour_ = new UpDownEdit(c.hour, nullptr, settings);
  minute_ = new UpDownEdit(c.minute, nullptr, settings);
  confirm(reaction_, c.reaction, "NPC Reaction to player");
  confirm(hour_, c.hour, "Game hour");
  confirm(minute_, c.minute, "Game minute");
  auto* global = new QGridLayout(settings);
  global->addWidget(daytime_, 0, 0, 1, 2);
  global->addWidget(metbefore_, 1, 0, 1, 2);
  global->addWidget(npcisfollower_, 2, 0, 1, 2);
  global->addWidget(new QLabel("NPC Reaction to player", settings), 3, 0);
  global->addWidget(reaction_, 3, 1, Qt::AlignLeft);
  global->addWidget(new QLabel("Game hour", settings), 4, 0);
  global->addWidget(hour_, 4, 1, Qt::AlignLeft);
  global->addWidget(new QLabel("Game minute", settings), 5, 0);
  global->addWidget(minute_, 5, 1, Qt::AlignLeft);

  auto* buttons = new QHBoxLayout;
  struct Button {
    const char* caption;
    void (CharacterEditor::*handler)();
  };
  for (const Button& b : {Button{"OK", &CharacterEditor::Accept}, Button{"Cancel", &CharacterEditor::Cancel},
                          Button{"Skills...", &CharacterEditor::ShowSkills},
                          Button{"Save Char", &CharacterEditor::SaveCharacter},
                          Button{"Load Char", &CharacterEditor::ChooseAndLoadCharacter}}) {
    auto* button = new QPushButton(b.caption, this);
    connect(button, &QPushButton::clicked, this, [&editor, handler = b.handler] { (editor.*handler)(); });
    buttons->addWidget(button);
  }
  // Found by caption among the buttons made above. ShowInEffect uses ok_ without a null check, so
  // this text and the one in the table must change together.
  ok_ = button("OK");
  QPushButton* cancel = button("Cancel");
  cancel->setObjectName("Cancel");
  cancel->setToolTip("Close the editor and leave the test character as it is (Escape)");
  // A click leaves the focus in the field typed into: the field is not
  // checked (and perhaps refused) on the way out of an abandoned edit.
  cancel->setFocusPolicy(Qt::TabFocus);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [&editor] { editor.Cancel(); });

  in_effect_ = new QLabel(this);
  in_effect_->setObjectName("InEffectNote");
  // Every edit of a control may make the controls differ from the test
  // character, or match it again. These run after the handlers above.
  auto edited = [this](auto* sender, auto signal) {
    // Qt calls slots in the order they were connected, and an UpDownEdit connects its own handlers
    // in its constructor. The model therefore already holds the new value when ShowInEffect
    // compares; connected earlier, the note would lag one edit behind.
    connect(sender, signal, this, [this] { ShowInEffect(); });
  };
  edited(namebox_, &QLineEdit::textEdited);
  edited(money_, &QLineEdit::textEdited);
  for (UpDownEdit* field : {level_, magical_, tech_, reaction_, hour_, minute_}) {
    edited(field->edit(), &QLineEdit::textEdited);
    edited(field->up(), &QToolButton::clicked);
    edited(field->down(), &QToolButton::clicked);
  }
  for (UpDownEdit* field : stats_) {
    edited(field->edit(), &QLineEdit::textEdited);
    edited(field->up(), &QToolButton::clicked);
    edited(field->down(), &QToolButton::clicked);
  }
  for (QCheckBox* box : {daytime_, metbefore_, npcisfollower_}) edited(box, &QCheckBox::clicked);
  for (QComboBox* list : {genderbox_, racebox_, armorbox_}) edited(list, &QComboBox::activated);

  auto* left = new QVBoxLayout;
  left->addLayout(form);
  left->addLayout(attributes);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addWidget(settings, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addWidget(in_effect_);
  layout->addLayout(buttons);

  subscriptions_.Add(editor.changed, [this] { Refresh(); });
  subscriptions_.Add(editor.in_effect_changed, [this] { ShowInEffect(); });
  Refresh();
}

// Asks the model afresh at each call and keeps no state of its own, so an edit that restores the
// old value also takes the note back to normal weight.
void CharacterEditorWindow::ShowInEffect() {
  const bool in_effect = editor_.ControlsInEffect();
  in_effect_->setText(in_effect ? "Values in effect" : "Changes not in effect: press OK");
  QFont font = in_effect_->font();
  font.setBold(!in_effect);
  in_effect_->setFont(font);
  in_effect_->setForegroundRole(in_effect ? QPalette::PlaceholderText : QPalette::WindowText);
  ok_->setDefault(!in_effect);
}

QPushButton* CharacterEditorWindow::button(const char* caption) const {
  for (QPushButton* b : findChildren<QPushButton*>()) {
    if (b->text() == caption) return b;
  }
  return nullptr;
}

void CharacterEditorWindow::Refresh() {
  const CharacterControls& c = editor_.controls();
  SetText(namebox_, Shown(c.name));
  for (UpDownEdit* field : stats_) field->Refresh();
  genderbox_->setCurrentIndex(c.gender_index);
  racebox_->setCurrentIndex(c.race_index);
  armorbox_->setCurrentIndex(c.armor_index);
  for (UpDownEdit* field : {level_, magical_, tech_, reaction_, hour_, minute_}) field->Refresh();
  SetText(money_, Shown(c.money_text));
  daytime_->setChecked(c.daytime);
  metbefore_->setChecked(c.met_before);
  npcisfollower_->setChecked(c.npc_is_follower);
  ShowInEffect();
  // Acts only when model and window disagree, so an ordinary refresh does not raise the window
  // over others. hide() sends no close event, so hiding from here does not call Close again.
  if (editor_.visible() && !isVisible()) {
    show();
    raise();
  } else if (!editor_.visible() && isVisible()) {
    hide();
  }
}

// The model has to learn of the close: if visible() stayed true, the next Refresh would show the
// window again.
void CharacterEditorWindow::closeEvent(QCloseEvent* event) {
  editor_.Close();
  event->accept();
}

// Sixteen skills in two blocks of eight rows: k = 10 goes to row 2, with its label in column 2 and
// its field in column 3. The same index selects the skill in StepSkill and FieldConfirmed, so
// kSkillNames and the model's fields must keep one order.
SkillsWindow::SkillsWindow(SkillsEditor& skills, QWidget* parent)
    : QWidget(parent, Qt::Window), skills_(skills) {
  setObjectName("skillswin");
  setWindowTitle("Skills");
  auto* grid = new QGridLayout;
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    const int index = static_cast<int>(k);
    fields_[k] = new UpDownEdit(
        skills.fields()[k], [&skills, index](int step) { skills.StepSkill(index, step); }, this);
    fields_[k]->set_confirm([&skills, index] { skills.FieldConfirmed(index); });
    grid->addWidget(new QLabel(Shown(std::string(kSkillNames[k])), this), index % 8, (index / 8) * 2);
    grid->addWidget(fields_[k], index % 8, (index / 8) * 2 + 1);
  }
  auto* ok = new QPushButton("OK", this);
  connect(ok, &QPushButton::clicked, this, [&skills] { skills.Accept(); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(ok, 0, Qt::AlignRight);
  subscriptions_.Add(skills.changed, [this] { Refresh(); });
  Refresh();
}

// Fills the fields before showing the window, so it does not appear with old values.
void SkillsWindow::Refresh() {
  for (UpDownEdit* field : fields_) field->Refresh();
  if (skills_.visible() && !isVisible()) {
    show();
    raise();
  } else if (!skills_.visible() && isVisible()) {
    hide();
  }
}

// Tells the model, or the next Refresh would bring the window back; the OK button goes through
// Accept instead.
void SkillsWindow::closeEvent(QCloseEvent* event) {
  skills_.Close();
  event->accept();
}

}  // namespace quorrin
