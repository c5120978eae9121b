/*
 * Keeps two copies of a test character's data in step: the editor's controls and the engine's
 * character. Typing and clicks change the controls; ApplyControls copies them into the character,
 * and ShowCharacter copies back when the engine announces it. Handlers that change the character
 * through an adjustment or a file end with RequestCharacterShown, whose announcement reaches the
 * subscription made in the constructor. Showing overwrites the controls, so the list handlers
 * apply them first. The skills window writes to the same character directly.
 */
#include "character/character_editor.h"

#include <algorithm>
#include <exception>

#include "character/character_file.h"
#include "character/character_rules.h"
#include "macro/tool_scripts.h"
#include "platform/data_files.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/quiet_ui.h"
#include "text/numbers.h"
#include "text/words.h"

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

// Text and position are recorded together, so that a refusal in Confirm restores a matching pair.
// Type does not call this, which is why its changes can still be undone.
void UpDownField::Keep() {
  kept_position_ = position_;
  kept_text_ = text_;
}

std::int32_t UpDownField::Clamped(std::int64_t value) const {
  // The constructor calls this while position_ is being initialized, so min_ and max_ must stay
  // declared before position_. The 64-bit parameter lets Click pass a sum that has gone past the
  // 32-bit range.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, min_, max_));
}

void UpDownField::Type(std::string_view text) {
  text_ = std::string(max_length_ > 0 ? text.substr(0, max_length_) : text);
  // Text that is no whole number leaves the position at the last number: "12" followed by "12x"
  // keeps 12. In a range of 0 to 100, "150" stays as text while the position is 100.
  if (auto number = TryStrToInt(text_)) position_ = Clamped(*number);
}

void UpDownField::Click(int step) {
  // Counts from the typed number, not the clamped position: with "150" in a field of 0 to 100, a
  // step down gives 149, which is clamped, and the field then shows "100".
  const std::int64_t from = TryStrToInt(text_).value_or(position_);
  position_ = Clamped(from + step);
  text_ = IntToStr(position_);
  Keep();
}

// The text is not clamped because ApplyControls reads the stats from it: a strength of 25 puts the
// up-down at its end, 20, yet "25" stays in the field and is copied back unchanged.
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
  // A number outside the range is still accepted as text: "-5" in a field of 0 to 100 stays "-5"
  // with position 0.
  position_ = Clamped(*number.value);
  text_ = IntToStr(*number.value);
  Keep();
  return {};
}

// The length of 2 limits typing only: "100" typed into a stat becomes "10", but in the fields that
// go to 100 a click up from 99 reaches and shows 100.
CharacterControls::CharacterControls()
    : stats{UpDownField(0, 20, 8, 2),  UpDownField(0, 100, 8, 2), UpDownField(0, 100, 8, 2),
            UpDownField(0, 100, 8, 2), UpDownField(0, 100, 8, 2), UpDownField(0, 100, 8, 2),
            UpDownField(0, 100, 8, 2), UpDownField(0, 100, 8, 2)} {}

// SkillsEditor -----------------------------------------------------------------

namespace {

std::array<UpDownField, 16> SkillFields() {
  const UpDownField field(0, 100, 0);
  return {field, field, field, field, field, field, field, field,
          field, field, field, field, field, field, field, field};
}

}  // namespace

SkillsEditor::SkillsEditor(TestCharacter& character, Ui& ui)
    : character_(&character), ui_(&ui), fields_(SkillFields()) {}

void SkillsEditor::Show() {
  for (std::size_t k = 0; k < fields_.size(); ++k) fields_[k].SetPosition(character_->skills[k]);
  visible_ = true;
  changed.Notify();
}

void SkillsEditor::StepSkill(int k, int step) {
  UpDownField& field = fields_.at(static_cast<std::size_t>(k));
  field.Click(step);
  character_->skills[static_cast<std::size_t>(k)] = field.position();
  changed.Notify();
}

// An accepted number only stays in the field; unlike a click in StepSkill, it goes into the
// character when Accept runs.
void SkillsEditor::FieldConfirmed(int k) {
  const auto index = static_cast<std::size_t>(k);
  const std::string refusal = fields_.at(index).Confirm(kSkillNames.at(index));
  changed.Notify();
  if (!refusal.empty()) ui_->ShowMessage(MessageKind::kWarning, refusal);
}

void SkillsEditor::Accept() {
  // Copies positions, not texts, so a field left without a whole number gives its last valid
  // position.
  for (std::size_t k = 0; k < fields_.size(); ++k) character_->skills[k] = fields_[k].position();
  Close();
}

void SkillsEditor::Close() {
  visible_ = false;
  changed.Notify();
}

// CharacterEditor --------------------------------------------------------------

CharacterEditor::CharacterEditor(Session& session)
    : session_(session),
      character_(session.engine().character()),
      money_kept_(controls_.money_text),
      skills_(character_, session.env().ui()) {
  // The callbacks capture this, so the destructor has to remove them. session_ and character_ are
  // references, so the session has to outlive the editor.
  shown_subscription_ = session_.engine().character_shown.Subscribe([this] { ShowCharacter(); });
  // Every step of a walk changes the options on screen; an action of the
  // step may have changed the test character (the NPC's reaction).
  options_subscription_ = session_.engine().options().changed.Subscribe(
      [this](TextLinesModel::Change) { in_effect_changed.Notify(); });
  session_.apply_character_editor = [this] { Accept(); };
}

CharacterEditor::~CharacterEditor() {
  session_.engine().character_shown.Unsubscribe(shown_subscription_);
  session_.engine().options().changed.Unsubscribe(options_subscription_);
  session_.apply_character_editor = nullptr;
}

// Stops a handler at the first std::exception; whatever the step changed before the throw stays
// changed.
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

void CharacterEditor::ApplyControls() {
  TestCharacter& c = character_;
  c.name = controls_.name;
  // StrToInt throws at the first stat without a whole number. A bad PE leaves ST, DX and CN
  // copied, while BE, IN, WP, CH and everything below keep their old values.
  for (int index : kStatReadOrder) {
    *StatByIndex(c, index) = StrToInt(controls_.stats[static_cast<std::size_t>(index)].text());
  }
  c.gender = controls_.gender_index;
  c.race = controls_.race_index;
  // Reached only once all eight stats have been read, so a bad stat leaves the command as it was.
  // The notification goes out only when the flag changes.
  if (!session_.begin_test_enabled) {
    session_.begin_test_enabled = true;
    session_.commands_changed.Notify();
  }
  c.daytime = controls_.daytime;
  c.npc_is_follower = controls_.npc_is_follower;
  c.met_before = controls_.met_before;
  c.reaction = controls_.reaction.position();
  c.armor = controls_.armor_index;
  c.hour = controls_.hour.position();
  c.minute = controls_.minute.position();
  c.magical_aptitude = controls_.magical_aptitude.position();
  c.tech_aptitude = controls_.tech_aptitude.position();
  c.level = controls_.level.position();
  // This is the last step, so a bad money text throws after everything else has been applied.
  c.money = StrToInt(controls_.money_text);
}

void CharacterEditor::ShowCharacter() {
  TestCharacter& c = character_;
  controls_.name = c.name;
  for (std::size_t i = 0; i < controls_.stats.size(); ++i) {
    controls_.stats[i].ShowValue(*StatByIndex(c, static_cast<int>(i)));
  }
  controls_.gender_index = ListIndex(c.gender, kGenderNames.size());
  controls_.race_index = ListIndex(c.race, kRaceNames.size());
  controls_.armor_index = ListIndex(c.armor, kArmorNames.size());
  controls_.level.SetPosition(c.level);
  controls_.magical_aptitude.SetPosition(c.magical_aptitude);
  controls_.tech_aptitude.SetPosition(c.tech_aptitude);
  controls_.money_text = IntToStr(c.money);
  money_kept_ = controls_.money_text;
  controls_.daytime = c.daytime;
  controls_.met_before = c.met_before;
  controls_.npc_is_follower = c.npc_is_follower;
  controls_.reaction.SetPosition(c.reaction);
  controls_.hour.SetPosition(c.hour);
  controls_.minute.SetPosition(c.minute);
  changed.Notify();
}

void CharacterEditor::ApplyAdjustment(std::string_view text) {
  AddAdjustment(text, character_);
  session_.engine().RequestCharacterShown();
}

void CharacterEditor::EditCharacter() {
  session_.engine().RequestCharacterShown();
  SetVisible(true);
}

void CharacterEditor::ChooseGender(int index) {
  controls_.gender_index = ListIndex(index, kGenderNames.size());
  Guarded([this] {
    // Applying first saves typed values, which the show after the adjustment would overwrite. If
    // it throws, no adjustment is made.
    ApplyControls();
    // Added to what the attributes are now: the previous gender's change stays.
    if (controls_.gender_index >= 0)
      ApplyAdjustment(kGenderAdjustments[static_cast<std::size_t>(controls_.gender_index)]);
  });
}

void CharacterEditor::ChooseRace(int index) {
  controls_.race_index = ListIndex(index, kRaceNames.size());
  Guarded([this] {
    ApplyControls();
    const int race = controls_.race_index;
    if (race < 0) return;
    // Every race starts from 8: typed values and a gender's change go.
    character_.race = race;
    // The reset has to come before the adjustment, which adds to what it finds: with +2 for a stat
    // typed as 12, the result is 10, not 14.
    ResetAttributes(character_);
    ApplyAdjustment(kRaceAdjustments[static_cast<std::size_t>(race)]);
  });
}

void CharacterEditor::ChooseArmor(int index) {
  controls_.armor_index = ListIndex(index, kArmorNames.size());
  Guarded([this] { ApplyControls(); });
}

// The two fields are clamped separately: with magic at 100 and tech at -40, a step up leaves 100
// and moves tech to -41. The test character keeps its values until the controls are applied.
void CharacterEditor::StepMagicalAptitude(int step) {
  controls_.magical_aptitude.Click(step);
  controls_.tech_aptitude.Click(-step);
  changed.Notify();
}

void CharacterEditor::StepTechAptitude(int step) {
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
  // Money has no up-down, so the text and money_kept_ do the work of Confirm: with "400" kept,
  // "4x0" is refused and "400" returns, while "250" is taken and becomes the kept text.
  const TypedNumber number = ReadTypedNumber(controls_.money_text, name, money_kept_);
  controls_.money_text = number.value ? IntToStr(*number.value) : money_kept_;
  money_kept_ = controls_.money_text;
  changed.Notify();
  if (!number.value) session_.env().ui().ShowMessage(MessageKind::kWarning, number.refusal);
}

void CharacterEditor::Accept() {
  Guarded([this] {
    ApplyControls();
    // Not reached when a stat or the money holds no number, so the editor stays open. If the
    // session's hook calls this while the editor is hidden, no redraw is sent.
    if (visible_) SetVisible(false);
  });
}

void CharacterEditor::Cancel() {
  ShowCharacter();
  SetVisible(false);
}

bool CharacterEditor::ControlsInEffect() const {
  const TestCharacter& c = character_;
  const CharacterControls& k = controls_;
  // Read as ApplyControls reads them: stats and money from their text, the
  // other fields from their up-downs.
  for (std::size_t i = 0; i < k.stats.size(); ++i) {
    // An empty optional equals no number, so a stat text without a whole number makes the answer
    // false.
    if (TryStrToInt(k.stats[i].text()) != *StatByIndex(character_, static_cast<int>(i))) return false;
  }
  // A value the controls cannot hold also counts as not in effect: a level of 150 in the character
  // stands against position 100.
  return k.name == c.name && k.gender_index == c.gender && k.race_index == c.race &&
         k.armor_index == c.armor && k.level.position() == c.level &&
         k.magical_aptitude.position() == c.magical_aptitude &&
         k.tech_aptitude.position() == c.tech_aptitude && TryStrToInt(k.money_text) == c.money &&
         k.daytime == c.daytime && k.met_before == c.met_before && k.npc_is_follower == c.npc_is_follower &&
         k.reaction.position() == c.reaction && k.hour.position() == c.hour &&
         k.minute.position() == c.minute;
}

void CharacterEditor::RememberCharacterFile(const std::filesystem::path& file) {
  session_.WriteSetting(kCharacterSection, kLastCharacterFileKey, file.string());
}

void CharacterEditor::LoadLastCharacter() {
  const std::string kept = session_.ReadSetting(kCharacterSection, kLastCharacterFileKey);
  if (kept.empty()) return;
  const std::filesystem::path file(kept);
  const std::string name = PathText(file.filename());
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    session_.status.Set("The last character, " + PathText(file) +
                        ", is gone: the start values are in effect.");
    return;
  }
  // Read into a copy: a file that fails half way leaves nothing of it behind.
  // Read before anyone sits at the program: boxes are kept, not shown.
  QuietUi quiet;
  const Env env(quiet, session_.env().clock(), session_.env().working_folder());
  TestCharacter read = character_;
  std::string problem;
  try {
    ReadCharacterFile(file, read, env);
  } catch (const ProgramEnds& end) {
    problem = end.reason();
  } catch (const std::exception& failure) {
    problem = failure.what();
  }
  if (!problem.empty()) {
    // The first box the file raised replaces the exception's text in the status bar. After a
    // successful read the kept boxes are dropped.
    if (!quiet.messages.empty()) problem = OneLine(quiet.messages.front().text);
    session_.status.Set("The last character, " + name + ", cannot be read (" + problem +
                        "): the start values are in effect.");
    return;
  }
  character_ = read;
  session_.engine().RequestCharacterShown();
  session_.status.Set("The last character, " + name + ", is in effect.");
}

void CharacterEditor::ShowSkills() { skills_.Show(); }

void CharacterEditor::SaveCharacter() {
  Guarded([this] {
    ApplyControls();
    // The file is remembered only after the save succeeded; a name that CheckCharacterName refuses
    // leaves the setting as it was and skips the message below.
    RememberCharacterFile(SaveCharacterFile(session_.program_folder(), character_));
    session_.env().ui().ShowMessage(MessageKind::kPlain,
                                    "Character saved as \"" + character_.name + ".chr\"");
  });
}

void CharacterEditor::ChooseAndLoadCharacter() {
  Guarded([this] {
    const std::filesystem::path& folder = session_.program_folder();
    // The tool script is read before the folder is listed, so that a missing
    // one is reported even when there is no character file to offer.
    auto chosen = RunCharacterSelectorScript(
        FindDataFile(folder, "charselect.scp").string(), [&folder] { return ListCharacterFiles(folder); },
        session_.macro_host());
    if (!chosen) return;
    const std::filesystem::path file = CharacterFileOf(folder, *chosen);
    LoadCharacterFile(file);
    // Remembered after the load, so that a file that throws is not taken up again at the next
    // start.
    RememberCharacterFile(file);
  });
}

void CharacterEditor::Close() { SetVisible(false); }

void CharacterEditor::LoadCharacterFile(const std::filesystem::path& file) {
  ReadCharacterFile(file, character_, session_.env());
  session_.engine().RequestCharacterShown();
}

}  // namespace quorrin
