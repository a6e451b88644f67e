/*
 * Checks the two ways of calling code that the sender does not know: messages, sent to an object
 * and matched by declared method name, and events, which keep a list of handlers. Receivers note
 * what they heard in the shared log, so the tests compare both the order and the arguments. The
 * event tests also change the handler list from inside a handler, and the last one reads the trace
 * records that a named event leaves.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/core/event.h"

namespace eng::test {
namespace {

using Log = std::vector<std::string>;

// A component that answers only "Ping", declared on its own type.
class OtherAnswer : public Component {
public:
    void Ping() { Note("other.Ping"); }
};
// Answers through the methods its base declares.
class DerivedRecorder : public Recorder {
public:
    using Recorder::Recorder;
};
// Runs before the tests start, since messages can reach only declared names. Naming Recorder as
// the base is what lets the derived type answer to Ping, Say and the rest without declaring them
// again.
const bool kRegistered = [] {
    Registry::Declare<OtherAnswer>("OtherAnswer").Method("Ping", &OtherAnswer::Ping);
    Registry::Declare<DerivedRecorder>("DerivedRecorder").Base<Recorder>();
    return true;
}();

// A component of no registered type, which messages pass over.
class Unregistered : public Component {};

class MessageTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        go = World::Create("tap");
        go->AddComponent<Recorder>("a");
        go->AddComponent<Unregistered>();
        go->AddComponent<OtherAnswer>();
        // Added last, so its notes must follow those of a and of the other answerer.
        go->AddComponent<DerivedRecorder>("b");
        TakeCalls();
    }
    GameObject* go = nullptr;
};

TEST_F(MessageTest, ReachesEveryComponentThatDeclaresTheNameInComponentOrder) {
    EXPECT_TRUE(go->SendMessage("Ping"));
    EXPECT_EQ(TakeCalls(), (Log{"a.Ping", "other.Ping", "b.Ping"}));
    // True means that at least one component answered. Here the one that knows only Ping is passed
    // over.
    EXPECT_TRUE(go->SendMessage("Pong"));
    EXPECT_EQ(TakeCalls(), (Log{"a.Pong", "b.Pong"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(MessageTest, CarriesItsArgumentToTheReceivers) {
    GameObject* target = World::Create("sponge");
    go->SendMessage("Say", std::string("hello"));
    go->SendMessage("Count", 7);
    go->SendMessage("Point", Handle<GameObject>(target));
    // Sent without an argument, the receivers get an empty handle, which they note as null.
    go->SendMessage("Point");
    EXPECT_EQ(TakeCalls(), (Log{"a.Say:hello", "b.Say:hello", "a.Count:7", "b.Count:7", "a.Point:sponge",
                                "b.Point:sponge", "a.Point:null", "b.Point:null"}));
}

TEST_F(MessageTest, WithoutAReceiverLogsAnErrorNamingTheMessage) {
    EXPECT_FALSE(go->SendMessage("InstrumentIsCaptured"));
    EXPECT_TRUE(LoggedErrorWith("InstrumentIsCaptured"));
    errors.clear();
    // The last argument turns off the error, but the result is still false.
    EXPECT_FALSE(go->SendMessage("InstrumentIsLeft", {}, false));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(TakeCalls().empty());
}

// ---- events ----

struct Listener {
    std::string name;
    // Used only by the handlers that change the list, so both pointers must be set before such a
    // handler is raised.
    Event<std::string>* event = nullptr;
    Listener* other = nullptr;
    void Heard(std::string s) { Note(name + ":" + s); }
    void Also(std::string s) { Note(name + ".also:" + s); }
    void RemovesOther(std::string s) {
        Note(name + ":" + s);
        event->Remove(other, &Listener::Heard);
    }
    void AddsOther(std::string s) {
        Note(name + ":" + s);
        event->Add(other, &Listener::Heard);
    }
    void RemovesItself(std::string s) {
        Note(name + ":" + s);
        event->Remove(this, &Listener::RemovesItself);
    }
    void Clears(std::string s) {
        Note(name + ":" + s);
        event->Clear();
    }
};

TEST_F(CoreTest, EventHandlersAreAddedAndRemovedByObjectAndMethod) {
    Event<std::string> e;
    Listener a{"a"}, b{"b"};
    e.Add(&a, &Listener::Heard);
    e.Add(&b, &Listener::Heard);
    e.Add(&a, &Listener::Also);
    // The same object and method a second time makes a second entry, so a hears one raise twice.
    e.Add(&a, &Listener::Heard);
    EXPECT_EQ(e.Count(), 4);
    e.Raise("1");
    EXPECT_EQ(TakeCalls(), (Log{"a:1", "b:1", "a.also:1", "a:1"}));

    // One removal takes one of the two equal handlers; other methods and objects stay.
    e.Remove(&a, &Listener::Heard);
    e.Raise("2");
    EXPECT_EQ(TakeCalls(), (Log{"a:2", "b:2", "a.also:2"}));
    e.Remove(&a, &Listener::Heard);
    // No such handler is left by now, and the next line names a method that b never added. Both
    // removals change nothing.
    e.Remove(&a, &Listener::Heard);
    e.Remove(&b, &Listener::Also);
    e.Raise("3");
    EXPECT_EQ(TakeCalls(), (Log{"b:3", "a.also:3"}));
}

TEST_F(CoreTest, EventFunctionHandlersAreRemovedByTheirKey) {
    Event<int> e;
    // The addresses of the first two serve as keys, and their values are not used.
    int keyA = 0, keyB = 0, sum = 0;
    e.Add(&keyA, [&](int v) { sum += v; });
    e.Add(&keyB, [&](int v) { sum += 10 * v; });
    e.Raise(1);
    e.Remove(&keyA);
    e.Raise(2);
    // The first raise adds 1 + 10 = 11. In the second only the tenfold handler is left and adds 10
    // * 2 = 20.
    EXPECT_EQ(sum, 11 + 20);
}

TEST_F(CoreTest, EventRaisedWithoutSubscribersDoesNothing) {
    Event<std::string> e;
    e.Raise("nobody");
    e("nobody");
    EXPECT_TRUE(e.Empty());
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(CoreTest, EventChangedDuringARaiseTakesEffectFromTheNextRaise) {
    Event<std::string> e;
    Listener remover{"remover"}, removed{"removed"}, adder{"adder"}, added{"added"}, self{"self"};
    remover.event = adder.event = self.event = &e;
    remover.other = &removed;
    adder.other = &added;
    e.Add(&remover, &Listener::RemovesOther);
    e.Add(&removed, &Listener::Heard);
    e.Add(&adder, &Listener::AddsOther);
    e.Add(&self, &Listener::RemovesItself);
    e.Raise("1");
    // The raise went over the list as it was when it began.
    EXPECT_EQ(TakeCalls(), (Log{"remover:1", "removed:1", "adder:1", "self:1"}));
    e.Raise("2");
    // Removed and self are gone and added has joined. The remover's second attempt finds nothing
    // to remove.
    EXPECT_EQ(TakeCalls(), (Log{"remover:2", "adder:2", "added:2"}));
    // The adder added its listener once more in the second raise.
    EXPECT_EQ(e.Count(), 4);
}

TEST_F(CoreTest, EventClearedByAHandlerStillFinishesThatRaise) {
    Event<std::string> e;
    Listener clearer{"clearer"}, after{"after"};
    clearer.event = &e;
    e.Add(&clearer, &Listener::Clears);
    e.Add(&after, &Listener::Heard);
    e.Raise("1");
    EXPECT_EQ(TakeCalls(), (Log{"clearer:1", "after:1"}));
    EXPECT_TRUE(e.Empty());
}

TEST_F(CoreTest, NamedEventWritesATraceRecordWithItsNameAndStringArgument) {
    std::vector<Json> records;
    // The sink fills a local vector by reference, so it is removed again before the test ends.
    int sink = Trace::AddSink([&](const Json& r) {
        if (r["type"] == "event") records.push_back(r);
    });
    // Moves the frame counter to 2, the number expected in the record.
    Step(2);
    Event<std::string> named("GameManager.NewTool");
    Event<> plain("Hint.Done");
    Event<std::string> anonymous;
    named.Raise("DirtCleaner");
    plain.Raise();
    // An event without a name leaves no trace record, so only two are expected.
    anonymous.Raise("unseen");
    Trace::RemoveSink(sink);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["name"], "GameManager.NewTool");
    EXPECT_EQ(records[0]["arg"], "DirtCleaner");
    EXPECT_EQ(records[0]["frame"], 2);
    EXPECT_EQ(records[1]["name"], "Hint.Done");
    // With no argument to carry, the key is left out altogether.
    EXPECT_FALSE(records[1].contains("arg"));
}

}  // namespace
}  // namespace eng::test
