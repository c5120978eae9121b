#pragma once
// The character editor ("Edit Character attributes") and its skills window,
// as models their windows bind to.
//
// The editor works on its controls; the test character changes only when
// the editor applies them (ApplyControls): on OK, on a click in the
// gender, race or armor list, on "Save Char" and once at start-up. The
// opposite copy, ShowCharacter, runs whenever the engine announces
// that the test character is to be shown (DialogueEngine::ShowCharacter:
// loading a dialogue, "Edit Character", "Load Char", an adjustment).
//
// The editor says whether its controls are in effect (ControlsInEffect): a
// control typed or clicked and not applied yet differs from the test
// character. "Cancel" (and Escape) leaves the test character as it is and
// puts the controls back to it.
//
// The character file loaded or saved last through the editor is kept in
// quorrin.ini; the desktop program loads it again at its next start
// (LoadLastCharacter).
//
// A window writes what the user types straight into controls() (UpDownField::
// Type for fields with an up-down) and calls the handlers for clicks. The
// handlers show their errors in the error box and stop, as the program's
// commands do; changed tells the window to redraw after the program changed
// the controls or the visibility.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/session.h"
#include "engine/test_character.h"
#include "platform/models.h"

namespace quorrin {

// A field with an up-down: the text in the field and the up-down's
// position, kept within its range.
class UpDownField {
 public:
  // `max_length` 0: the field takes text of any length.
  UpDownField(std::int32_t min, std::int32_t max, std::int32_t initial, std::size_t max_length = 0);

  const std::string& text() const { return text_; }
  std::int32_t position() const { return position_; }
  std::int32_t min() const { return min_; }
  std::int32_t max() const { return max_; }

  // The user types: the text is cut to the field's length; a whole number
  // moves the up-down to it (kept within the range).
  void Type(std::string_view text);
  // One click on the up-down, `step` +1 (up) or -1 (down): from the number
  // in the field when it holds one, otherwise from the position; no
  // wrapping, it stops at the range's ends. The field shows the new position.
  void Click(int step);
  // The program shows a value: the field holds it as it is, the up-down
  // goes as near to it as its range allows.
  void ShowValue(std::int32_t value);
  // The program sets the up-down; the field shows the (kept within range)
  // position.
  void SetPosition(std::int32_t value);
  // The user is done typing (leaves the field or presses Enter): a whole
  // number stays, written in decimal; any other text is refused and the
  // field and the up-down go back to what they held before the typing.
  // Empty text when the text was taken, otherwise the refusal, which names
  // the field `name`.
  std::string Confirm(std::string_view name);

 private:
  std::int32_t Clamped(std::int64_t value) const;
  // What Confirm goes back to: the field as the program or the last
  // confirmation left it.
  void Keep();

  std::int32_t min_;
  std::int32_t max_;
  std::size_t max_length_;
  std::int32_t position_;
  std::string text_;
  std::int32_t kept_position_;
  std::string kept_text_;
};

// The controls of the editor with their initial values, which are the test
// character's start values.
struct CharacterControls {
  CharacterControls();

  std::string name;
  // ST, DX, CN, BE, IN, PE, WP, CH (the order of StatByIndex); two
  // characters each; ST's up-down goes from 0 to 20, the others' to 100.
  std::array<UpDownField, 8> stats;
  // List positions; -1 when no entry is selected.
  int gender_index = 0;
  int race_index = 0;
  int armor_index = 8;
  UpDownField level{0, 100, 1};
  UpDownField magical_aptitude{-100, 100, 0};
  UpDownField tech_aptitude{-100, 100, 0};
  std::string money_text = "400";
  // "Global Settings"
  bool daytime = true;
  bool met_before = false;       // "NPC has met player before"
  bool npc_is_follower = false;  // "NPC is a follower of player"
  UpDownField reaction{-100, 100, 50};
  UpDownField hour{0, 100, 9};
  UpDownField minute{0, 100, 0};
};

// The skills window ("Skills"): sixteen fields with up-downs from 0 to 100,
// field k for entry k of the test character's skills (kSkillNames).
class SkillsEditor {
 public:
  // Refusals of typed values are shown through `ui`.
  SkillsEditor(TestCharacter& character, Ui& ui);

  std::array<UpDownField, 16>& fields() { return fields_; }
  const std::array<UpDownField, 16>& fields() const { return fields_; }
  bool visible() const { return visible_; }

  // The editor's "Skills...": the fields take the character's skills.
  void Show();
  // A click on the up-down of skill k (0 to 15, in the window's order): the
  // skill takes the new position at once.
  void StepSkill(int k, int step);
  // The user is done typing into the field of skill k: a text that is no
  // whole number is refused with a box naming the skill, and the field
  // shows its value again.
  void FieldConfirmed(int k);
  // "OK": every field's position into the skills, then hide.
  void Accept();
  // The close box: hides without copying (clicks already went through).
  void Close();

  Notifier<> changed;

 private:
  TestCharacter* character_;
  Ui* ui_;
  std::array<UpDownField, 16> fields_;
  bool visible_ = false;
};

class CharacterEditor {
 public:
  // Construct it before Session::Start(): start-up runs its OK.
  explicit CharacterEditor(Session& session);
  ~CharacterEditor();
  CharacterEditor(const CharacterEditor&) = delete;
  CharacterEditor& operator=(const CharacterEditor&) = delete;

  CharacterControls& controls() { return controls_; }
  const CharacterControls& controls() const { return controls_; }
  SkillsEditor& skills() { return skills_; }
  bool visible() const { return visible_; }

  // Copies the controls into the test character, in a fixed order, and
  // enables "Begin Dialog Test". A stat or money field without a whole
  // number throws ConversionError; what was copied before it stays.
  void ApplyControls();
  // Copies the test character into the controls (not the skills window).
  void ShowCharacter();
  // Adds an adjustment text's attribute changes to the test character,
  // then shows it.
  void ApplyAdjustment(std::string_view text);

  // The main window's "Edit Character".
  void EditCharacter();
  // A click on entry `index` of the gender, race or armor list.
  void ChooseGender(int index);
  void ChooseRace(int index);
  void ChooseArmor(int index);
  // A click (+1 up, -1 down) on the magical or tech aptitude up-down; the
  // other one moves a step the other way.
  void StepMagicalAptitude(int step);
  void StepTechAptitude(int step);
  // The user is done typing into a number field (leaves it or presses
  // Enter); `name` is the field's label. A text that is no whole number is
  // refused with a box naming the field, and the field shows again the value
  // it held before the typing.
  void FieldConfirmed(UpDownField& field, std::string_view name);
  void MoneyConfirmed(std::string_view name);
  void Accept();                  // "OK"
  void ShowSkills();              // "Skills..."
  void SaveCharacter();           // "Save Char"
  void ChooseAndLoadCharacter();  // "Load Char"
  // "Cancel" and Escape: the controls show the test character again (the
  // test character stays as it is) and the editor hides.
  void Cancel();
  // The close box: hides; controls not applied stay unapplied.
  void Close();

  // Whether applying the controls would leave the test character as it is:
  // every control reads as the member it is copied into (a stat or the
  // money without a whole number never does). The skills are not controls
  // of the editor: their window applies them itself.
  bool ControlsInEffect() const;

  // At start, after the first OK: loads the character file kept in
  // quorrin.ini as "Load Char" does. No file kept: nothing happens. A file
  // that is gone or cannot be read shows no box: the test character stays as
  // it is and the status bar says so.
  void LoadLastCharacter();

  // Reads a character file into the test character and shows it. Throws
  // as ReadCharacterFile does.
  void LoadCharacterFile(const std::filesystem::path& file);

  Notifier<> changed;
  // The test character may have changed outside the editor (an action of
  // the walk, a step back): ControlsInEffect may answer otherwise now.
  Notifier<> in_effect_changed;

 private:
  template <typename Step>
  void Guarded(Step step);
  void SetVisible(bool visible);
  // Keeps `file` in quorrin.ini as the character file used last.
  void RememberCharacterFile(const std::filesystem::path& file);

  Session& session_;
  TestCharacter& character_;
  CharacterControls controls_;
  std::string money_kept_;  // what a refused money text gives way to
  SkillsEditor skills_;
  bool visible_ = false;
  int shown_subscription_ = 0;
  int options_subscription_ = 0;
};

inline constexpr const char* kCharacterSection = "Character";
inline constexpr const char* kLastCharacterFileKey = "LastFile";

}  // namespace quorrin
