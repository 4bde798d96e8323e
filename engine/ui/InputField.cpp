/*
 * Edits one line of UTF-8 text from key presses. OnFrame polls key names and passes them to
 * TypeKey, which edits through SetText; that filters the value, refreshes the labels through Show,
 * and only then raises OnValueChanged. Focus opens the field to keys, and Blur closes it and
 * raises OnEndEdit.
 */
#include "engine/ui/InputField.h"

#include <array>
#include <cctype>

#include "engine/core/Engine.h"

namespace engine {
namespace {

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

size_t CountCharacters(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += SequenceLength(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}

// The character a key name types, or empty for a key that types nothing.
std::string Typed(std::string_view key) {
    if (key == "space") return " ";
    // "keypad 5" is 8 bytes and becomes "5"; "keypad enter" is longer and stays whole.
    if (key.rfind("keypad ", 0) == 0 && key.size() == 8) key.remove_prefix(7);
    // The key must be exactly one character: "left" starts with a 1-byte character but has 4
    // bytes, so it types nothing.
    if (key.empty() || SequenceLength(static_cast<unsigned char>(key[0])) != key.size()) return {};
    if (key.size() == 1 && !std::isprint(static_cast<unsigned char>(key[0]))) return {};
    return std::string(key);
}

const std::array<std::string, 6>& ControlKeys() {
    static const std::array<std::string, 6> keys{"backspace", "return", "enter", "keypad enter", "escape", "space"};
    return keys;
}

}  // namespace

// Applies the content type and the limit to a whole value, so pasted-in and typed text obey the
// same rules.
std::string InputField::Filtered(std::string_view value) const {
    std::string out;
    size_t count = 0;
    for (size_t i = 0; i < value.size();) {
        // A sequence cut off at the end of the value is clamped to the bytes that remain.
        const size_t len = std::min(SequenceLength(static_cast<unsigned char>(value[i])), value.size() - i);
        const std::string_view ch = value.substr(i, len);
        i += len;
        if (ContentType == InputContent::Integer) {
            const bool digit = len == 1 && std::isdigit(static_cast<unsigned char>(ch[0]));
            // Minus counts only before anything is kept: "--5" gives "-5" and "1-2" gives "12".
            const bool minus = len == 1 && ch[0] == '-' && out.empty();
            if (!digit && !minus) continue;
        } else if (len == 1 && (ch[0] == '\n' || ch[0] == '\r')) {
            continue;  // one line
        }
        // Checked after filtering, so dropped characters use up no room: "a1b2" in an Integer
        // field with limit 2 gives "12".
        if (CharacterLimit > 0 && count >= size_t(CharacterLimit)) break;
        out += ch;
        ++count;
    }
    return out;
}

void InputField::SetTextWithoutNotify(std::string value) {
    text = Filtered(value);
    Show();
}

void InputField::SetText(std::string value) {
    const std::string before = text;
    SetTextWithoutNotify(std::move(value));
    if (text != before) OnValueChanged.Invoke(text);
}

void InputField::Focus() {
    if (!Interactable || !IsActiveAndEnabled()) return;
    focused = true;
}

void InputField::Blur() {
    // Submitting blurs, and a deselect or disable may follow; this guard keeps OnEndEdit to one
    // call per focus.
    if (!focused) return;
    focused = false;
    OnEndEdit.Invoke(text);
}

void InputField::TypeKey(std::string_view key) {
    if (!focused) return;
    if (key == "backspace") {
        if (text.empty()) return;
        // Steps back over continuation bytes to the character's first byte: for "a" plus a 2-byte
        // character, at goes from 2 to 1 and "a" remains.
        size_t at = text.size() - 1;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        SetText(text.substr(0, at));
    } else if (key == "return" || key == "enter" || key == "keypad enter") {
        // Listeners get OnSubmit before OnEndEdit, while the field is still focused.
        OnSubmit.Invoke(text);
        Blur();
    } else if (key == "escape") {
        Blur();
    } else if (const std::string ch = Typed(key); !ch.empty()) {
        // Leaves the text alone even if CharacterLimit was lowered below its length; SetText would
        // cut it.
        if (CharacterLimit > 0 && CountCharacters(text) >= size_t(CharacterLimit)) return;
        SetText(text + ch);
    }
}

void InputField::OnFrame() {
    if (!focused) return;
    const Input& input = GetEngine().GetInput();
    // Focus is tested again for each key because return or escape can end it midway, and later
    // keys of that frame are then ignored.
    for (const std::string& k : ControlKeys())
        if (input.GetKeyDown(k) && focused) TypeKey(k);
    char one[2] = {0, 0};
    // Printable ASCII without space, which ControlKeys already covers; including it here would
    // type it twice.
    for (int c = 33; c < 127 && focused; ++c) {
        one[0] = char(c);
        if (input.GetKeyDown(one)) TypeKey(one);
    }
    std::string pad = "keypad 0";
    for (char d = '0'; d <= '9' && focused; ++d) {
        pad.back() = d;
        if (input.GetKeyDown(pad)) TypeKey(pad);
    }
}

void InputField::OnPointerClick(const PointerEventData&) { Focus(); }

void InputField::Show() {
    Label* label = TextLabel ? TextLabel.Get() : GetObject().GetComponent<Label>();
    Label* placeholder = PlaceholderLabel.Get();
    if (placeholder) {
        placeholder->GetObject().SetActive(text.empty());
        // An empty Placeholder leaves the label's own text in place.
        if (!Placeholder.empty()) placeholder->Text = Placeholder;
    }
    if (label) label->Text = text.empty() && !placeholder ? Placeholder : text;
}

void InputField::ListFields(FieldVisitor& f) {
    f.Value("Text", text);
    f.Value("Placeholder", Placeholder);
    f.Value("CharacterLimit", CharacterLimit);
    f.Enum("ContentType", ContentType == InputContent::Integer ? "Integer" : "Standard");
    f.Value("Interactable", Interactable);
    f.Value("Focused", focused);
    f.Ref("TextLabel", TextLabel);
    f.Ref("PlaceholderLabel", PlaceholderLabel);
}

}  // namespace engine
