/*
 * Copies and destroys small object trees and compares the resulting handles, components and
 * callbacks with what is expected. CloneTest builds one tree for the reference and activity tests;
 * the other tests use CoreTest and make their own objects. Recorder components note their
 * callbacks in the list shared through Calls(), so TakeCalls has to empty it before the action
 * being measured. World::Destroy only asks for a destruction: Step must run a frame before handles
 * read empty and the Disable and Destroy notes appear.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace eng::test {
namespace {

using Log = std::vector<std::string>;

// Puts a handle one level below the component, so that a copy has to redirect references inside
// records and vectors of records too.
struct Link {
    Handle<GameObject> target;
    int weight = 0;
};

// Holds every kind of reference a component of the content can hold.
class Holder : public Component {
public:
    Handle<GameObject> self, inside, outside;
    Handle<Recorder> insideComponent, outsideComponent;
    Handle<Transform> insideTransform;
    std::vector<Handle<GameObject>> list;
    Link link;
    std::vector<Link> links;
    int number = 0;
};

// Runs during static initialisation, so Holder is declared before a test copies it; a component of
// an undeclared type is left out of the copy. Fields are listed by hand, so a new member of Holder
// is unknown to the registry until it gets a line here.
const bool kRegistered = [] {
    Registry::DeclareRecord<Link>("Link").Field("target", &Link::target).Field("weight", &Link::weight);
    Registry::Declare<Holder>("Holder")
        .Field("self", &Holder::self)
        .Field("inside", &Holder::inside)
        .Field("outside", &Holder::outside)
        .Field("insideComponent", &Holder::insideComponent)
        .Field("outsideComponent", &Holder::outsideComponent)
        .Field("insideTransform", &Holder::insideTransform)
        .Field("list", &Holder::list)
        .Field("link", &Holder::link)
        .Field("links", &Holder::links)
        .Field("number", &Holder::number);
    return true;
}();

class CloneTest : public CoreTest {
protected:
    // root (Holder, Recorder "root") / a (Recorder "a") / b (inactive); outside (Recorder "out").
    void SetUp() override {
        CoreTest::SetUp();
        root = World::Create("root");
        holder = root->AddComponent<Holder>();
        root->AddComponent<Recorder>("root");
        a = World::Create("a", root);
        aRec = a->AddComponent<Recorder>("a");
        b = World::Create("b", a);
        b->SetActive(false);
        b->AddComponent<Recorder>("b");
        outside = World::Create("outside");
        outRec = outside->AddComponent<Recorder>("out");

        holder->self = root;
        holder->inside = b;
        holder->outside = outside;
        holder->insideComponent = aRec;
        holder->outsideComponent = outRec;
        holder->insideTransform = &a->transform();
        // One list mixes a target inside the tree, one outside it, no target, and the root itself.
        holder->list = {a, outside, nullptr, root};
        holder->link = {a, 3};
        holder->links = {{b, 1}, {outside, 2}};
        holder->number = 7;
        // Drops the notes made while building the tree, so that a test sees only its own.
        TakeCalls();
    }
    GameObject *root = nullptr, *a = nullptr, *b = nullptr, *outside = nullptr;
    Holder* holder = nullptr;
    Recorder *aRec = nullptr, *outRec = nullptr;
};

// Handles to root, a and b must lead to the object at the same place in the copy, while handles to
// outside and outRec keep their target. This covers handles to components and transforms and those
// nested in link, links and list.
TEST_F(CloneTest, ReferencesIntoTheCopiedSubtreePointAtTheCopiesAndOthersStay) {
    GameObject* copy = World::Instantiate(*root);
    auto* h = copy->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    GameObject* ca = copy->Find("a");
    GameObject* cb = copy->Find("a/b");
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(h->self, copy);
    EXPECT_EQ(h->inside, cb);
    EXPECT_EQ(h->outside, outside);
    EXPECT_EQ(h->insideComponent, ca->GetComponent<Recorder>());
    EXPECT_EQ(h->outsideComponent, outRec);
    EXPECT_EQ(h->insideTransform, &ca->transform());
    ASSERT_EQ(h->list.size(), 4u);
    EXPECT_EQ(h->list[0], ca);
    EXPECT_EQ(h->list[1], outside);
    // A handle whose target was destroyed also converts to false, so IsSet is what tells that this
    // one never had a target.
    EXPECT_FALSE(h->list[2].IsSet());
    EXPECT_EQ(h->list[3], copy);
    EXPECT_EQ(h->link.target, ca);
    EXPECT_EQ(h->link.weight, 3);
    ASSERT_EQ(h->links.size(), 2u);
    EXPECT_EQ(h->links[0].target, cb);
    EXPECT_EQ(h->links[1].target, outside);
    EXPECT_EQ(h->number, 7);

    // The original keeps its own references.
    EXPECT_EQ(holder->self, root);
    EXPECT_EQ(holder->list[0], a);
    EXPECT_EQ(holder->link.target, a);
}

TEST_F(CloneTest, CopyHasTheSameNamesActivityAndComponentsAndRunsItsOwnLifecycle) {
    root->tag = "Selectable";
    GameObject* copy = World::Instantiate(*root, outside);
    EXPECT_EQ(copy->name, "root");
    EXPECT_EQ(copy->tag, "Selectable");
    EXPECT_EQ(copy->parent(), outside);
    EXPECT_EQ(copy->Find("a/b")->Path(), "outside/root/a/b");
    EXPECT_EQ(copy->components().size(), root->components().size());
    EXPECT_FALSE(copy->Find("a/b")->activeSelf());
    EXPECT_TRUE(copy->Find("a")->activeInHierarchy());
    EXPECT_NE(copy->GetComponent<Recorder>(), root->GetComponent<Recorder>());
    // Copies of active components are created and enabled; the inactive one's wait.
    EXPECT_EQ(TakeCalls(), (Log{"root.Create", "root.Enable", "a.Create", "a.Enable"}));
    // SetUp ran no frame, so the originals are still waiting for their Start. The first three
    // notes are theirs and the last two come from the copies, which write the same labels.
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"root.Start", "a.Start", "out.Start", "root.Start", "a.Start"}));
}

TEST_F(CloneTest, CopyOfAnInactiveObjectIsInactiveAndCreatesNothingUntilSwitchedOn) {
    root->SetActive(false);
    std::unique_ptr<GameObject> detached = World::Clone(*root);
    EXPECT_FALSE(detached->activeSelf());
    EXPECT_FALSE(detached->activeInHierarchy());
    EXPECT_FALSE(detached->Find("a")->activeInHierarchy());

    TakeCalls();
    GameObject* copy = World::Instantiate(*root);
    EXPECT_FALSE(copy->activeInHierarchy());
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"out.Start"}));
    copy->SetActive(true);
    // Create is noted only now, followed by Enable, parent before child. Copied b stays silent
    // because its own switch is still off, and Start is absent because no frame has run since.
    EXPECT_EQ(TakeCalls(), (Log{"root.Create", "root.Enable", "a.Create", "a.Enable"}));
}

TEST_F(CoreTest, CopyKeepsTheRectTransformAndItsLayout) {
    GameObject* panel = World::Create("panel", nullptr, true);
    panel->rectTransform()->SetSizeDelta({300, 100});
    GameObject* item = World::Create("item", panel, true);
    RectTransform* rt = item->rectTransform();
    rt->SetAnchorMin({1, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetPivot({1, 0.5f});
    rt->SetSizeDelta({40, -10});
    rt->SetAnchoredPosition({-5, 2});
    item->transform().SetLocalScale({2, 2, 1});

    // Copies the panel rather than the item, so that the item's copy is laid out inside a copied
    // parent.
    RectTransform* c = World::Instantiate(*panel)->Find("item")->rectTransform();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->anchorMin(), rt->anchorMin());
    EXPECT_EQ(c->anchorMax(), rt->anchorMax());
    EXPECT_EQ(c->pivot(), rt->pivot());
    EXPECT_EQ(c->sizeDelta(), rt->sizeDelta());
    EXPECT_EQ(c->anchoredPosition(), rt->anchoredPosition());
    EXPECT_EQ(c->localScale(), rt->localScale());
    EXPECT_EQ(c->size(), rt->size());
}

// The undeclared type is added before the Recorder, which shows that copying goes on after the
// error. The copy ends up with 2 components, its transform and the Recorder, where the original
// has 3.
TEST_F(CoreTest, CopyLeavesOutComponentsOfUnregisteredTypesWithAnError) {
    class Unlisted : public Component {};
    GameObject* go = World::Create("odd");
    go->AddComponent<Unlisted>();
    go->AddComponent<Recorder>("r");
    GameObject* copy = World::Instantiate(*go);
    EXPECT_TRUE(LoggedErrorWith("odd"));
    EXPECT_EQ(copy->components().size(), 2u);
    EXPECT_NE(copy->GetComponent<Recorder>(), nullptr);
}

// ---- destroying ----

// Notes, after asking for its target's destruction in frame 1, whether the target still reads live.
class Destroyer : public Component {
public:
    Handle<GameObject> target;
    void OnUpdate() override {
        if (Time::frameCount() == 1) {
            World::Destroy(target.Get());
            // Started in the same update as the request, so Watch resumes at the end of this very
            // frame and reads the handle once more after OnLateUpdate.
            StartRoutine(Watch());
        }
    }
    void OnLateUpdate() override {
        if (Time::frameCount() == 1) Note(std::string("late:") + (target ? "live" : "empty"));
    }
    Routine Watch() {
        co_await EndOfFrame();
        Note(std::string("endOfFrame:") + (target ? "live" : "empty"));
    }
};

// Destruction is asked for during the update, yet the readings in the late update and at the end
// of the frame still say live. Only after d.Disable and d.Destroy does the handle read empty.
// IsSet stays true then, which separates a lost target from a handle that never had one.
TEST_F(CoreTest, HandleReadsEmptyOnlyAfterTheDestroyPhase) {
    GameObject* doomed = World::Create("doomed");
    Handle<Recorder> comp = doomed->AddComponent<Recorder>("d");
    World::Create("destroyer")->AddComponent<Destroyer>()->target = doomed;
    Handle<GameObject> h = doomed;
    TakeCalls();
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"d.Start", "late:live", "endOfFrame:live", "d.Disable", "d.Destroy"}));
    EXPECT_FALSE(h);
    EXPECT_TRUE(h.IsSet());
    EXPECT_EQ(h.Get(), nullptr);
    EXPECT_FALSE(comp.IsLive());
}

TEST_F(CoreTest, DestroyingAParentEmptiesHandlesToItsWholeSubtree) {
    GameObject* p = World::Create("p");
    GameObject* c = World::Create("c", p);
    GameObject* g = World::Create("g", c);
    g->SetActive(false);
    Handle<GameObject> hc = c, hg = g;
    Handle<Component> hcomp = c->AddComponent<Recorder>("c");
    Handle<Transform> ht = &g->transform();
    int before = World::LiveComponentCount();
    World::Destroy(p);
    Step();
    EXPECT_FALSE(hc || hg || hcomp || ht);
    // Three objects go with their transforms, but the count falls by one: it includes the Recorder
    // on c and not the transforms.
    EXPECT_EQ(World::LiveComponentCount(), before - 1);
    EXPECT_TRUE(SceneManager::activeScene()->roots().empty());
}

// Repeated requests, in either order, must come down to one Disable and one Destroy for each of
// the two objects, which makes the 4 notes. A null pointer must be accepted and do nothing.
TEST_F(CoreTest, DestroyingTwiceOrAChildWithItsParentDestroysEachOnce) {
    for (bool childFirst : {true, false}) {
        SCOPED_TRACE(childFirst ? "child first" : "parent first");
        GameObject* p = World::Create("p");
        p->AddComponent<Recorder>("p");
        GameObject* c = World::Create("c", p);
        c->AddComponent<Recorder>("c");
        Handle<GameObject> hp = p;
        // Lets both Start notes happen before the list is emptied; otherwise they would add to the
        // 4 counted below.
        Step();
        TakeCalls();
        if (childFirst) World::Destroy(c);
        World::Destroy(p);
        World::Destroy(p);
        World::Destroy(c);
        World::Destroy(static_cast<GameObject*>(nullptr));
        Step();
        Log calls = TakeCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.Destroy"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "c.Destroy"), 1);
        EXPECT_EQ(calls.size(), 4u);
        World::Destroy(hp.Get());
        Step();
        EXPECT_TRUE(TakeCalls().empty());
    }
}

// Recorder a notes its updates to show that it still gets Update and LateUpdate in the frame of
// the request. Two components remain, the transform and b.
TEST_F(CoreTest, DestroyingAComponentRemovesOnlyItAtTheEndOfTheFrame) {
    GameObject* go = World::Create("go");
    auto* a = go->AddComponent<Recorder>("a", true);
    go->AddComponent<Recorder>("b");
    Step();
    TakeCalls();
    Handle<Recorder> ha = a;
    World::Destroy(a);
    World::Destroy(a);
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"a.Update", "a.LateUpdate", "a.Disable", "a.Destroy"}));
    EXPECT_FALSE(ha);
    EXPECT_EQ(go->components().size(), 2u);
    EXPECT_EQ(go->GetComponent<Recorder>()->label, "b");

    // An object cannot lose its transform: the request is logged with the object's name, and the
    // transform keeps its place at the front of components().
    World::Destroy(&go->transform());
    Step();
    EXPECT_TRUE(LoggedErrorWith("go"));
    EXPECT_EQ(go->components()[0].get(), &go->transform());
    EXPECT_EQ(go->components().size(), 2u);
}

// Destroys another object from its own OnDestroy.
class TakesAlong : public Recorder {
public:
    using Recorder::Recorder;
    Handle<GameObject> other;
    void OnDestroy() override {
        Recorder::OnDestroy();
        World::Destroy(other.Get());
    }
};

// The request for second is made while first is already being destroyed, and the same Step must
// still carry it out. TakesAlong notes its own Destroy before asking, which fixes the order of the
// four notes.
TEST_F(CoreTest, ObjectDestroyedFromOnDestroyGoesInTheSameFrame) {
    GameObject* first = World::Create("first");
    GameObject* second = World::Create("second");
    second->AddComponent<Recorder>("second");
    first->AddComponent<TakesAlong>("first")->other = second;
    Handle<GameObject> h = second;
    Step();
    TakeCalls();
    World::Destroy(first);
    Step();
    EXPECT_EQ(TakeCalls(), (Log{"first.Disable", "first.Destroy", "second.Disable", "second.Destroy"}));
    EXPECT_FALSE(h);
}

}  // namespace
}  // namespace eng::test
