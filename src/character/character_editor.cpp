#include "character/character_editor.h"

#include <algorithm>
#include <exception>

#include "character/character_file.h"
#include "character/character_rules.h"
#include "macro/tool_scripts.h"
#include "platform/data_files.h"
#include "text/numbers.h"

namespace quorrin {

namespace {

// A list position as a drop-down list takes it: outside the list, nothing
// is selected.
int ListIndex(std::int32_t index, std::size_t count) {
  return index >= 0 && static_cast<std::size_t>(index) < count ? static_cast<int>(index) : -1;
}

// The stats in the order the editor copies them: ST, DX, CN, PE, BE, IN,
// WP, CH (indexes of StatByIndex).
constexpr std::array<int, 8> kStatReadOrder = {0, 1, 2, 5, 3, 4, 6, 7};

}  // namespace

// UpDownField ------------------------------------------------------------------

UpDownField::UpDownField(std::int32_t min, std::int32_t max, std::int32_t initial, std::size_t max_length)
    : min_(min),
      max_(max),
      max_length_(max_length),
      position_(Clamped(initial)),
      text_(IntToStr(initial)),
      kept_position_(position_),
      kept_text_(text_) {}

void UpDownField::Keep() {
  kept_position_ = position_;
  kept_text_ = text_;
}

std::int32_t UpDownField::Clamped(std::int64_t value) const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, min_, max_));
}

void UpDownField::Type(std::string_view text) {
  text_ = std::string(max_length_ > 0 ? text.substr(0, max_length_) : text);
  if (auto number = TryStrToInt(text_)) position_ = Clamped(*number);
}

void UpDownField::Click(int step) {
  const std::int64_t from = TryStrToInt(text_).value_or(position_);
  position_ = Clamped(from + step);
  text_ = IntToStr(position_);
  Keep();
}

void UpDownField::ShowValue(std::int32_t value) {
  position_ = Clamped(value);
  text_ = IntToStr(value);
  Keep();
}

void UpDownField::SetPosition(std::int32_t value) {
  position_ = Clamped(value);
  text_ = IntToStr(position_);
  Keep();
}

std::string UpDownField::Confirm(std::string_view name) {
  TypedNumber number = ReadTypedNumber(text_, name, kept_text_);
  if (!number.value) {
    position_ = kept_position_;
    text_ = kept_text_;
    return std::move(number.refusal);
  }
  position_ = Clamped(*number.value);
  text_ = IntToStr(*number.value);
  Keep();
  return {};
}

CharacterControls::CharacterControls()
    : stats{UpDownField(0, 20, 8, 2),  UpDownField(0, 100, 8, 2), UpDownField(0, 100, 8, 2),
            UpDownField(0, 100, 8, 2), UpDownField(0, 100, 8, 2), UpDownField(0, 100, 8, 2),
            UpDownField(0, 100, 8, 2), UpDownField(0, 100, 8, 2)} {}

// SkillsWindow -----------------------------------------------------------------

namespace {

std::array<UpDownField, 16> SkillFields() {
  const UpDownField field(0, 100, 0);
  return {field, field, field, field, field, field, field, field,
          field, field, field, field, field, field, field, field};
}

}  // namespace

SkillsWindow::SkillsWindow(TestCharacter& character, Ui& ui)
    : character_(&character), ui_(&ui), fields_(SkillFields()) {}

void SkillsWindow::Show() {
  for (std::size_t k = 0; k < fields_.size(); ++k) fields_[k].SetPosition(character_->skills[k]);
  visible_ = true;
  changed.Notify();
}

void SkillsWindow::UpDownChanging(int k, int step) {
  UpDownField& field = fields_.at(static_cast<std::size_t>(k));
  field.Click(step);
  character_->skills[static_cast<std::size_t>(k)] = field.position();
  changed.Notify();
}

void SkillsWindow::FieldConfirmed(int k) {
  const auto index = static_cast<std::size_t>(k);
  const std::string refusal = fields_.at(index).Confirm(kSkillNames.at(index));
  changed.Notify();
  if (!refusal.empty()) ui_->ShowMessage(MessageKind::kWarning, refusal);
}

void SkillsWindow::Button1Click() {
  for (std::size_t k = 0; k < fields_.size(); ++k) character_->skills[k] = fields_[k].position();
  Close();
}

void SkillsWindow::Close() {
  visible_ = false;
  changed.Notify();
}

// CharacterEditor --------------------------------------------------------------

CharacterEditor::CharacterEditor(Session& session)
    : session_(session),
      character_(session.engine().character()),
      money_kept_(controls_.moneylabel),
      skills_(character_, session.env().ui()) {
  shown_subscription_ = session_.engine().character_shown.Subscribe([this] { update_char_editor(); });
  session_.character_editor_ok = [this] { Button1Click(); };
}

CharacterEditor::~CharacterEditor() {
  session_.engine().character_shown.Unsubscribe(shown_subscription_);
  session_.character_editor_ok = nullptr;
}

template <typename Step>
void CharacterEditor::Guarded(Step step) {
  // The error box, as for any command; the rest of the handler is skipped.
  try {
    step();
  } catch (const std::exception& error) {
    session_.env().ui().ShowMessage(MessageKind::kError, error.what());
  }
}

void CharacterEditor::SetVisible(bool visible) {
  visible_ = visible;
  changed.Notify();
}

void CharacterEditor::update_char_rec() {
  TestCharacter& c = character_;
  c.charname = controls_.namebox;
  for (int index : kStatReadOrder) {
    *StatByIndex(c, index) = StrToInt(controls_.stats[static_cast<std::size_t>(index)].text());
  }
  c.gender = controls_.genderbox;
  c.charrace = controls_.Racebox;
  if (!session_.begin_test_enabled) {
    session_.begin_test_enabled = true;
    session_.commands_changed.Notify();
  }
  c.daytime = controls_.daytime;
  c.npcisfollower = controls_.npcisfollower;
  c.metbefore = controls_.metbefore;
  c.reaction = controls_.reaction.position();
  c.armor = controls_.armorbox;
  c.hour = controls_.hour.position();
  c.minute = controls_.minute.position();
  c.ma = controls_.magical_aptitude.position();
  c.ta = controls_.tech_aptitude.position();
  c.level = controls_.level.position();
  c.money = StrToInt(controls_.moneylabel);
}

void CharacterEditor::update_char_editor() {
  TestCharacter& c = character_;
  controls_.namebox = c.charname;
  for (std::size_t i = 0; i < controls_.stats.size(); ++i) {
    controls_.stats[i].ShowValue(*StatByIndex(c, static_cast<int>(i)));
  }
  controls_.genderbox = ListIndex(c.gender, kGenderNames.size());
  controls_.Racebox = ListIndex(c.charrace, kRaceNames.size());
  controls_.armorbox = ListIndex(c.armor, kArmorNames.size());
  controls_.level.SetPosition(c.level);
  controls_.magical_aptitude.SetPosition(c.ma);
  controls_.tech_aptitude.SetPosition(c.ta);
  controls_.moneylabel = IntToStr(c.money);
  money_kept_ = controls_.moneylabel;
  controls_.daytime = c.daytime;
  controls_.metbefore = c.metbefore;
  controls_.npcisfollower = c.npcisfollower;
  controls_.reaction.SetPosition(c.reaction);
  controls_.hour.SetPosition(c.hour);
  controls_.minute.SetPosition(c.minute);
  changed.Notify();
}

void CharacterEditor::ApplyAdjustment(std::string_view text) {
  AddAdjustment(text, character_);
  session_.engine().update_char_editor();
}

void CharacterEditor::EditCharacter() {
  session_.engine().update_char_editor();
  SetVisible(true);
}

void CharacterEditor::genderboxClick(int index) {
  controls_.genderbox = ListIndex(index, kGenderNames.size());
  Guarded([this] {
    update_char_rec();
    // Added to what the attributes are now: the previous gender's change stays.
    if (controls_.genderbox >= 0)
      ApplyAdjustment(kGenderAdjustments[static_cast<std::size_t>(controls_.genderbox)]);
  });
}

void CharacterEditor::RaceboxClick(int index) {
  controls_.Racebox = ListIndex(index, kRaceNames.size());
  Guarded([this] {
    update_char_rec();
    const int race = controls_.Racebox;
    if (race < 0) return;
    // Every race starts from 8: typed values and a gender's change go.
    character_.charrace = race;
    ResetAttributes(character_);
    ApplyAdjustment(kRaceAdjustments[static_cast<std::size_t>(race)]);
  });
}

void CharacterEditor::armorboxClick(int index) {
  controls_.armorbox = ListIndex(index, kArmorNames.size());
  Guarded([this] { update_char_rec(); });
}

void CharacterEditor::UpDown13Click(int step) {
  controls_.magical_aptitude.Click(step);
  controls_.tech_aptitude.Click(-step);
  changed.Notify();
}

void CharacterEditor::UpDown14Click(int step) {
  controls_.tech_aptitude.Click(step);
  controls_.magical_aptitude.Click(-step);
  changed.Notify();
}

void CharacterEditor::FieldConfirmed(UpDownField& field, std::string_view name) {
  const std::string refusal = field.Confirm(name);
  // The field shows its value again before the box is up.
  changed.Notify();
  if (!refusal.empty()) session_.env().ui().ShowMessage(MessageKind::kWarning, refusal);
}

void CharacterEditor::MoneyConfirmed(std::string_view name) {
  const TypedNumber number = ReadTypedNumber(controls_.moneylabel, name, money_kept_);
  controls_.moneylabel = number.value ? IntToStr(*number.value) : money_kept_;
  money_kept_ = controls_.moneylabel;
  changed.Notify();
  if (!number.value) session_.env().ui().ShowMessage(MessageKind::kWarning, number.refusal);
}

void CharacterEditor::Button1Click() {
  Guarded([this] {
    update_char_rec();
    if (visible_) SetVisible(false);
  });
}

void CharacterEditor::Button2Click() { skills_.Show(); }

void CharacterEditor::Button3Click() {
  Guarded([this] {
    update_char_rec();
    SaveCharacterFile(session_.ProgramFolder(), character_);
    session_.env().ui().ShowMessage(MessageKind::kPlain,
                                    "Character saved as \"" + character_.charname + ".chr\"");
  });
}

void CharacterEditor::Button4Click() {
  Guarded([this] {
    const std::filesystem::path& folder = session_.ProgramFolder();
    // The tool script is read before the folder is listed, so that a missing
    // one is reported even when there is no character file to offer.
    auto chosen = RunCharSelect(
        FindDataFile(folder, "charselect.scp").string(), [&folder] { return ListCharacterFiles(folder); },
        session_.macro_host());
    if (!chosen) return;
    LoadCharacterFile(CharacterFileOf(folder, *chosen));
  });
}

void CharacterEditor::Close() { SetVisible(false); }

void CharacterEditor::LoadCharacterFile(const std::filesystem::path& file) {
  ReadCharacterFile(file, character_, session_.env());
  session_.engine().update_char_editor();
}

}  // namespace quorrin
