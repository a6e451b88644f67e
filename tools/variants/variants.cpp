/*
 * Turns a JSON description and a template into one finished text per variant. ParseVariants
 * resolves each variant into a complete set of colours and switch values, so nothing is inherited
 * or defaulted later. ExpandVariants then reads the template once into a flat token list and runs
 * Evaluate over it for each variant. Checking happens up front, in ParseVariants and ReadTemplate,
 * and Evaluate relies on it: it looks up names and pops its stack without tests of its own. The
 * first problem found ends the work with a VariantsError that names the file and either a JSON
 * path or a line.
 */
#include "tools/variants/variants.h"

#include <algorithm>
#include <cctype>
#include <set>

#include <nlohmann/json.hpp>

namespace tools {

namespace {

using Json = nlohmann::json;

// Callers use iterators and values right after a failed check without an else, which is sound only
// because this never returns. A message looks like "rooms.json: $.variants[2].name: expected a
// string".
[[noreturn]] void Fail(const std::string& file, const std::string& where, const std::string& why) {
    throw VariantsError(file + ": " + where + ": " + why);
}

std::string Key(const std::string& path, const std::string& key) { return path + "." + key; }
std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Returns a reference into obj, so the parsed document must outlive it. The path in the message is
// the object's, since the missing key has no place of its own.
const Json& Member(const std::string& file, const Json& obj, const std::string& path, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(file, path, std::string("needs \"") + key + "\"");
    return *it;
}

std::string String(const std::string& file, const Json& j, const std::string& path) {
    if (!j.is_string()) Fail(file, path, "expected a string");
    return j.get<std::string>();
}

// Refuses a misspelt optional key, which would otherwise be ignored and leave the default in force
// without a word.
void OnlyKeys(const std::string& file, const Json& obj, const std::string& path, std::initializer_list<const char*> keys) {
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
            Fail(file, Key(path, it.key()), "unknown key \"" + it.key() + "\"");
}

// Colours of a "colors" object (the description's own, a palette's or a variant's) into `out`.
void ReadColors(const VariantsDescription& d, const Json& j, const std::string& path, bool declare,
                std::map<std::string, std::string>& out) {
    if (!j.is_object()) Fail(d.file, path, "expected an object of colour slots");
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string p = Key(path, it.key());
        // A palette or variant may only set slots that are already declared. While declaring,
        // d.colors is the very map being filled, so the test would refuse every slot.
        if (!declare && !d.colors.count(it.key())) Fail(d.file, p, "no colour slot named \"" + it.key() + "\" (declare it in $.colors)");
        if (declare && !IsPlainName(it.key())) Fail(d.file, p, "a slot name holds letters, digits, _ and - only");
        std::string v = String(d.file, it.value(), p);
        if (!IsColorValue(v)) Fail(d.file, p, "\"" + v + "\" is not a colour (#RGB, #RRGGBB or none)");
        // Only the slots listed are overwritten and the rest of `out` stays, which lets callers
        // layer one set of colours over another.
        out[it.key()] = v;
    }
}

// Like ReadColors, changes only the switches that are listed. Both kinds end up as text, "on" or
// "off" or the choice, so Evaluate can compare strings.
void ReadSwitches(const VariantsDescription& d, const Json& j, const std::string& path, std::map<std::string, std::string>& out) {
    if (!j.is_object()) Fail(d.file, path, "expected an object of switches");
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string p = Key(path, it.key());
        auto sw = d.switches.find(it.key());
        if (sw == d.switches.end()) Fail(d.file, p, "no switch named \"" + it.key() + "\" (declare it in $.switches)");
        if (!sw->second.isChoice) {
            if (!it.value().is_boolean()) Fail(d.file, p, "this switch is on or off: true or false");
            out[it.key()] = it.value().get<bool>() ? "on" : "off";
        } else {
            std::string v = String(d.file, it.value(), p);
            auto& c = sw->second.choices;
            if (std::find(c.begin(), c.end(), v) == c.end()) Fail(d.file, p, "\"" + v + "\" is not one of this switch's choices");
            out[it.key()] = v;
        }
    }
}

// One piece of the template, in reading order. Nesting is not stored as a tree: the order of If,
// Else and End carries it, and Evaluate rebuilds it with a stack.
struct Token {
    enum Kind { Text, Slot, If, Else, End } kind = Text;
    std::string text;   // text, slot name or switch name
    std::string value;  // the choice an "if" compares with; empty for on/off switches
    // Set for both "!name" and "name!=choice".
    bool negate = false;
    int line = 0;
};

std::string Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

int LineAt(std::string_view text, size_t pos) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(pos, text.size())), '\n'));
}

// The template as text pieces, slots and conditions, with every name checked.
std::vector<Token> ReadTemplate(const VariantsDescription& d, std::string_view t, const std::string& file,
                                std::set<std::string>& usedSlots, std::set<std::string>& usedSwitches) {
    // Always throws, and the code after each call depends on that, for example when it uses an
    // iterator that was just compared with end().
    auto fail = [&](size_t pos, const std::string& why) -> void {
        throw VariantsError(file + ":" + std::to_string(LineAt(t, pos)) + ": " + why);
    };
    std::vector<Token> out;
    // Holds copies used only for checking. An entry's kind turns to Else once its else is seen,
    // while its line stays that of the if.
    std::vector<Token> open;  // the "if"s not yet ended
    size_t pos = 0;
    while (pos < t.size()) {
        size_t slot = t.find("{{", pos), comment = t.find("<!--", pos);
        // npos is the largest size_t, so the minimum picks whichever marker comes first and is
        // npos only when neither is left.
        size_t next = std::min(slot, comment);
        if (next == std::string_view::npos) {
            out.push_back({Token::Text, std::string(t.substr(pos)), "", false, LineAt(t, pos)});
            break;
        }
        if (next > pos) out.push_back({Token::Text, std::string(t.substr(pos, next - pos)), "", false, LineAt(t, pos)});
        if (next == slot) {
            size_t end = t.find("}}", slot + 2);
            size_t nl = t.find('\n', slot);
            // Without the line limit, a forgotten }} would pair with the one of a later slot and
            // swallow the text between them.
            if (end == std::string_view::npos || (nl != std::string_view::npos && nl < end)) fail(slot, "a {{ without its }} on the same line");
            std::string name = Trim(t.substr(slot + 2, end - slot - 2));
            // This check is what allows Evaluate to look colours up without testing for a missing
            // name.
            if (!d.colors.count(name)) fail(slot, "no colour slot named \"" + name + "\" in " + d.file);
            usedSlots.insert(name);
            out.push_back({Token::Slot, name, "", false, LineAt(t, slot)});
            pos = end + 2;
            continue;
        }
        size_t end = t.find("-->", comment + 4);
        if (end == std::string_view::npos) fail(comment, "a comment that never ends");
        std::string inner = Trim(t.substr(comment + 4, end - comment - 4));
        // Scanning resumes after the whole comment, so a {{slot}} inside an ordinary comment is
        // neither replaced nor counted as used.
        pos = end + 3;
        int line = LineAt(t, comment);
        if (inner == "else") {
            if (open.empty()) fail(comment, "an else without its if");
            if (open.back().kind == Token::Else) fail(comment, "a second else for the if on line " + std::to_string(open.back().line));
            // Marks the if as having had its else, so another else before its end is refused.
            open.back().kind = Token::Else;
            out.push_back({Token::Else, "", "", false, line});
        } else if (inner == "end") {
            if (open.empty()) fail(comment, "an end without its if");
            open.pop_back();
            out.push_back({Token::End, "", "", false, line});
        } else if (inner.rfind("if ", 0) == 0 || inner.rfind("if\t", 0) == 0) {
            // A space or tab must follow the "if". A comment such as "iffy" or a bare "if" is
            // therefore kept as an ordinary comment.
            std::string cond = Trim(inner.substr(3));
            Token tok{Token::If, "", "", false, line};
            size_t eq = cond.find('=');
            if (eq != std::string::npos) {
                // In "mode!=night" the = is at 5 with a ! before it, so the name is "mode", the
                // value "night" and the test is negated. Leaving out the ! check would look for a
                // switch called "mode!".
                tok.negate = eq > 0 && cond[eq - 1] == '!';
                tok.text = Trim(cond.substr(0, tok.negate ? eq - 1 : eq));
                tok.value = Trim(cond.substr(eq + 1));
            } else {
                tok.negate = !cond.empty() && cond[0] == '!';
                tok.text = Trim(tok.negate ? cond.substr(1) : cond);
            }
            auto sw = d.switches.find(tok.text);
            if (sw == d.switches.end()) fail(comment, "no switch named \"" + tok.text + "\" in " + d.file);
            usedSwitches.insert(tok.text);
            // After these checks the value is empty exactly for on/off switches, because a choice
            // is never an empty name. Evaluate tells the two kinds apart by that alone.
            if (sw->second.isChoice) {
                auto& c = sw->second.choices;
                if (eq == std::string::npos) fail(comment, "\"" + tok.text + "\" is a choice: write if " + tok.text + "=CHOICE");
                if (std::find(c.begin(), c.end(), tok.value) == c.end())
                    fail(comment, "\"" + tok.value + "\" is not one of the choices of \"" + tok.text + "\"");
            } else if (eq != std::string::npos) {
                fail(comment, "\"" + tok.text + "\" is on or off: write if " + tok.text + " or if !" + tok.text);
            }
            // Copied because tok itself is moved into the output just below.
            Token opened = tok;
            open.push_back(opened);
            out.push_back(std::move(tok));
        } else {
            // An ordinary comment stays in the picture's source.
            out.push_back({Token::Text, std::string(t.substr(comment, end + 3 - comment)), "", false, line});
        }
    }
    // With several left open, the one opened last is reported.
    if (!open.empty()) throw VariantsError(file + ":" + std::to_string(open.back().line) + ": an if without its end");
    return out;
}

// Walks the tokens once, copying text and colours while `active` is true. ReadTemplate has already
// matched each else and end to an if, so the stack is not empty when they are reached.
std::string Evaluate(const std::vector<Token>& tokens, const Variant& v) {
    std::string out;
    std::vector<std::pair<bool, bool>> stack;  // (active before the if, condition)
    bool active = true;
    for (const Token& t : tokens) {
        switch (t.kind) {
            case Token::Text:
                if (active) out += t.text;
                break;
            case Token::Slot:
                if (active) out += v.colors.at(t.text);
                break;
            case Token::If: {
                // The lookup cannot fail for a variant from ParseVariants, which gives each one a
                // value for every declared switch.
                const std::string& value = v.switches.at(t.text);
                bool cond = t.value.empty() ? value == "on" : value == t.value;
                if (t.negate) cond = !cond;
                // Saves the state outside the if together with the condition, since `active` alone
                // cannot tell which of the two was false.
                stack.emplace_back(active, cond);
                active = active && cond;
                break;
            }
            case Token::Else:
                // An else runs only if the surrounding part is active and the condition was false.
                // With an outer if that is off, an inner if that is on and its else both stay
                // silent, since the saved outer state is false.
                active = stack.back().first && !stack.back().second;
                break;
            case Token::End:
                // Restores the state from before the if, whichever branch was taken.
                active = stack.back().first;
                stack.pop_back();
                break;
        }
    }
    return out;
}

}  // namespace

// Accepts "none" in lower case, or # with 3 or 6 hex digits in either case, such as "#a1f" or
// "#AA11FF". The length is tested before the first character is read, so empty text is simply
// refused.
bool IsColorValue(std::string_view v) {
    if (v == "none") return true;
    if ((v.size() != 4 && v.size() != 7) || v[0] != '#') return false;
    return std::all_of(v.begin() + 1, v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Such a name can serve as a file name, a {{slot}} or a switch in a condition: it has no dot,
// slash, space, = or !, and it begins with a letter or digit. It holds 1 to 64 characters.
bool IsPlainName(std::string_view n) {
    if (n.empty() || n.size() > 64 || !std::isalnum(static_cast<unsigned char>(n[0]))) return false;
    return std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

// The order of the sections matters: colours and switches are declared first, because palettes and
// variants are checked against them.
VariantsDescription ParseVariants(std::string_view text, const std::string& file) {
    VariantsDescription d;
    d.file = file;
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The JSON library counts bytes from 1 and LineAt takes an offset from 0, so byte 1
        // becomes 0. A count of 0 stays at 0 instead of wrapping round.
        size_t at = e.byte > 0 ? e.byte - 1 : 0;
        std::string msg = e.what();
        // Drops the library's own prefix, since the file and line are already given; a message
        // without these words is kept whole.
        size_t cut = msg.find("syntax error");
        throw VariantsError(file + ":" + std::to_string(LineAt(text, at)) + ": not valid JSON: " +
                            (cut == std::string::npos ? msg : msg.substr(cut)));
    }
    if (!doc.is_object()) Fail(file, "$", "expected an object");
    OnlyKeys(file, doc, "$", {"template", "colors", "switches", "palettes", "variants"});

    d.templateName = String(file, Member(file, doc, "$", "template"), "$.template");
    // The name is joined to the description's directory, so separators are refused, and the
    // leading dot rules out "..".
    if (d.templateName.find('/') != std::string::npos || d.templateName.find('\\') != std::string::npos ||
        d.templateName.empty() || d.templateName[0] == '.')
        Fail(file, "$.template", "the template is a file beside the description: a plain file name");
    if (d.templateName.size() >= 4 && d.templateName.substr(d.templateName.size() - 4) == ".svg")
        Fail(file, "$.template", "a template must not end in .svg, or it would be drawn as a picture of its own (use .svg.in)");

    // Reads straight into d.colors, which must be complete before the palettes are read.
    ReadColors(d, Member(file, doc, "$", "colors"), "$.colors", true, d.colors);

    if (auto it = doc.find("switches"); it != doc.end()) {
        if (!it->is_object()) Fail(file, "$.switches", "expected an object of switches");
        for (auto s = it->begin(); s != it->end(); ++s) {
            std::string p = Key("$.switches", s.key());
            if (!IsPlainName(s.key())) Fail(file, p, "a switch name holds letters, digits, _ and - only");
            Switch sw;
            if (s->is_boolean()) {
                sw.defaultOn = s->get<bool>();
            } else if (s->is_array() && !s->empty()) {
                sw.isChoice = true;
                for (size_t i = 0; i < s->size(); ++i) {
                    std::string c = String(file, (*s)[i], Index(p, i));
                    if (!IsPlainName(c)) Fail(file, Index(p, i), "a choice holds letters, digits, _ and - only");
                    // Repeated choices are refused; the order of the list is kept, because the
                    // first one becomes the default.
                    if (std::find(sw.choices.begin(), sw.choices.end(), c) != sw.choices.end())
                        Fail(file, Index(p, i), "\"" + c + "\" is listed twice");
                    sw.choices.push_back(c);
                }
            } else {
                Fail(file, p, "a switch is true or false (on or off, with its default), or a list of choices (the first is the default)");
            }
            d.switches[s.key()] = std::move(sw);
        }
    }

    // Palettes live only during parsing: their colours are copied into the variants that name
    // them. A palette may set just some of the slots.
    std::map<std::string, std::map<std::string, std::string>> palettes;
    if (auto it = doc.find("palettes"); it != doc.end()) {
        if (!it->is_object()) Fail(file, "$.palettes", "expected an object of named palettes");
        for (auto p = it->begin(); p != it->end(); ++p) ReadColors(d, *p, Key("$.palettes", p.key()), false, palettes[p.key()]);
    }

    const Json& list = Member(file, doc, "$", "variants");
    if (!list.is_array() || list.empty()) Fail(file, "$.variants", "expected a list of variants");
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string p = Index("$.variants", i);
        const Json& e = list[i];
        if (!e.is_object()) Fail(file, p, "expected an object");
        OnlyKeys(file, e, p, {"name", "like", "palette", "colors", "switches"});
        Variant v;
        v.name = String(file, Member(file, e, p, "name"), Key(p, "name"));
        if (!IsPlainName(v.name)) Fail(file, Key(p, "name"), "a variant's name is a file name: letters, digits, _ and - only");
        // Names must differ because each becomes an output file, and a second one would overwrite
        // the first.
        if (!names.insert(v.name).second) Fail(file, Key(p, "name"), "\"" + v.name + "\" is made twice");
        // Every variant begins with a value for each slot and switch, and the steps below only
        // replace values, so the maps stay complete. Later steps win: if the default for a slot is
        // #fff, "like" brings #ccc, the palette #aaa and the variant's own colors #123, the result
        // is #123.
        v.colors = d.colors;
        for (auto& [k, sw] : d.switches) v.switches[k] = sw.isChoice ? sw.choices.front() : (sw.defaultOn ? "on" : "off");
        // "like" starts from an earlier variant's colours and switches, so a pair such as the dirty
        // and the clean picture of one room differ only where they say so.
        if (auto like = e.find("like"); like != e.end()) {
            std::string name = String(file, *like, Key(p, "like"));
            // d.variants holds only the variants already finished, so a variant cannot name itself
            // or a later one, and no circle can form.
            auto found = std::find_if(d.variants.begin(), d.variants.end(), [&](const Variant& o) { return o.name == name; });
            if (found == d.variants.end()) Fail(file, Key(p, "like"), "no earlier variant named \"" + name + "\"");
            // Takes the earlier variant's final values, including what it got from its own "like"
            // and palette.
            v.colors = found->colors;
            v.switches = found->switches;
        }
        if (auto pal = e.find("palette"); pal != e.end()) {
            std::string name = String(file, *pal, Key(p, "palette"));
            auto found = palettes.find(name);
            if (found == palettes.end()) Fail(file, Key(p, "palette"), "no palette named \"" + name + "\" in $.palettes");
            // Applied after "like" and before the variant's own colours, so it overrides the first
            // and yields to the second.
            for (auto& [k, c] : found->second) v.colors[k] = c;
        }
        if (auto c = e.find("colors"); c != e.end()) ReadColors(d, *c, Key(p, "colors"), false, v.colors);
        if (auto s = e.find("switches"); s != e.end()) ReadSwitches(d, *s, Key(p, "switches"), v.switches);
        d.variants.push_back(std::move(v));
    }
    return d;
}

std::vector<VariantOutput> ExpandVariants(const VariantsDescription& d, std::string_view templateText,
                                          const std::string& templateFile) {
    std::set<std::string> usedSlots, usedSwitches;
    // The tokens do not depend on the variant, so one reading serves all of them, and a template
    // error shows up before any output is made.
    std::vector<Token> tokens = ReadTemplate(d, templateText, templateFile, usedSlots, usedSwitches);
    // The reverse of the check in ReadTemplate: a declared slot must appear in the template, or
    // setting it would change nothing. A slot inside a condition counts even if no variant turns
    // that part on.
    for (auto& [name, colour] : d.colors)
        if (!usedSlots.count(name)) Fail(d.file, Key("$.colors", name), "the template " + templateFile + " has no slot {{" + name + "}}");
    // The same rule for switches: each must be tested by at least one if.
    for (auto& [name, sw] : d.switches)
        if (!usedSwitches.count(name)) Fail(d.file, Key("$.switches", name), "the template " + templateFile + " never tests this switch");
    std::vector<VariantOutput> out;
    // Results keep the order of the description.
    for (const Variant& v : d.variants) out.push_back({v.name, Evaluate(tokens, v)});
    return out;
}

}  // namespace tools
