/*
 * Puts a question of three numbers between a request and its callback. Ask runs the callback at
 * once, drops the request, or makes a gate and hands the callback to Begin, which draws the
 * numbers. Taps then reach OnDigit one by one: a full match runs the callback, while a mismatch or
 * OnClose goes to Refuse, which discards it. Both endings pass through Close, after which m_done
 * turns further input away.
 */
#include "game/shell/parental_gate.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "game/shell/overlay_panel.h"
#include "game/shell/settings.h"

namespace game {

namespace {

const bool registered = [] {
    using C = ParentalGate;
    eng::Registry::Declare<C>("ParentalGate")
        .Field("keys", &C::keys)
        .Field("question", &C::question)
        .Field("progress", &C::progress)
        .Field("answer", &C::answer)
        .Method("OnDigit", &C::OnDigit)
        .Method("OnClose", &C::OnClose)
        .Requires([](eng::Component& c, std::vector<std::string>& problems) {
            auto& g = static_cast<C&>(c);
            if (g.keys.size() != 9) problems.push_back("keys needs the nine keys of the numbers 1 to 9");
            for (size_t i = 0; i < g.keys.size(); ++i)
                if (!g.keys[i]) problems.push_back("keys[" + std::to_string(i) + "] is missing");
            if (!g.question) problems.push_back("question is missing, so no one can tell which numbers to tap");
            if (g.progress.size() != ParentalGate::kDigits) problems.push_back("progress needs one mark per number");
        });
    return true;
}();

constexpr const char* kWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

// Marks in Sun once lit, Mist before.
constexpr eng::Color kLit{1.0f, 0.824f, 0.247f, 1};
constexpr eng::Color kUnlit{0.867f, 0.906f, 0.941f, 1};

}  // namespace

std::string ParentalGate::Question(const std::vector<int>& digits) {
    std::string text = "Tap ";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i) text += ", ";
        // A number outside 0 to 9 becomes "?", which keeps the index inside kWords.
        text += digits[i] >= 0 && digits[i] <= 9 ? kWords[digits[i]] : "?";
    }
    return text;
}

ParentalGate* ParentalGate::Open() {
    // Finished gates are passed over, so one that is closed but still found does not block a new
    // question.
    for (ParentalGate* gate : eng::World::FindAll<ParentalGate>())
        if (!gate->m_done) return gate;
    return nullptr;
}

void ParentalGate::Ask(const std::string& what, std::function<void()> onPass) {
    if (!Settings::Flag(Settings::kParentalGate, true)) {
        eng::LogInfo("ParentalGate: off in the settings; " + what + " opens without asking");
        if (onPass) onPass();
        return;
    }
    if (Open()) {
        eng::LogInfo("ParentalGate: already open; " + what + " is not asked for");
        return;
    }
    ParentalGate* gate = MakeOverlay<ParentalGate>(kPrefab);
    if (!gate) {
        // Without the check nothing may leave the game.
        eng::LogError(std::string("ParentalGate: there is no gate in ") + kPrefab + "; refused " + what);
        return;
    }
    gate->Begin(what, std::move(onPass));
}

void ParentalGate::Begin(const std::string& what, std::function<void()> onPass) {
    m_what = what;
    m_onPass = std::move(onPass);
    // Three different numbers, so the question reads as a sequence and no key is tapped twice.
    std::vector<int> pool = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    m_digits.clear();
    answer.clear();
    for (int k = 0; k < kDigits; ++k) {
        // The pool shrinks with each draw, so a repeated pick gives another number: pick 6 takes 7
        // from the full pool, and pick 6 again takes 8.
        const int pick = eng::Random::Range(0, static_cast<int>(pool.size()));
        m_digits.push_back(pool[pick]);
        pool.erase(pool.begin() + pick);
        const size_t key = static_cast<size_t>(m_digits.back() - 1);
        // Number 7 is keys[6]. A key list that is too short gives an empty handle, which keeps
        // answer in step with m_digits.
        answer.push_back(key < keys.size() ? keys[key] : eng::Handle<eng::GameObject>());
    }
    if (question) question->text = Question(m_digits);
    for (auto& mark : progress)
        if (mark) mark->color = kUnlit;
    PlayOverlayClick();
    eng::LogInfo("ParentalGate: opened for " + m_what);
}

void ParentalGate::OnDigit(int digit) {
    if (m_done) return;
    PlayOverlayClick();
    // The bound is tested before the index is used. With 7, 2, 5 asked and 7 tapped, m_entered is
    // 1, so only 2 goes on and a second 7 refuses.
    if (m_entered >= static_cast<int>(m_digits.size()) || digit != m_digits[m_entered]) {
        Refuse("a wrong number");
        return;
    }
    if (m_entered < static_cast<int>(progress.size()) && progress[m_entered]) progress[m_entered]->color = kLit;
    if (++m_entered < kDigits) return;
    eng::LogInfo("ParentalGate: passed for " + m_what);
    // Taken out of the gate before Close destroys it. Running it last, with m_done set, also means
    // a callback that calls Ask is not turned away because of this gate.
    auto onPass = std::move(m_onPass);
    Close();
    if (onPass) onPass();
}

void ParentalGate::OnClose() {
    if (m_done) return;
    PlayOverlayClick();
    Refuse("closed");
}

void ParentalGate::Refuse(const std::string& why) {
    eng::LogInfo("ParentalGate: refused for " + m_what + " (" + why + ")");
    m_onPass = nullptr;
    Close();
}

void ParentalGate::Close() {
    m_done = true;
    eng::World::Destroy(&gameObject());
}

}  // namespace game
