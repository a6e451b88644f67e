/*
 * Checks how game objects hang together in a tree and how their places follow from it: sibling
 * order, reparenting, active state, path lookup, and the local, world and anchored values of
 * transforms. The tests build small trees in the active scene, change one link or value and read
 * the results back through other objects. Two fixtures prepare a parent on top of the common
 * set-up, which has to run first. Computed positions are compared within a tolerance, and
 * rotations by what they do to the axes.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace eng::test {
namespace {

using Log = std::vector<std::string>;

// The tolerance is absolute and applies to each axis alone, so with the default a difference of
// 0.00005 passes and 0.0002 fails. Turning by sines and cosines in floats rarely gives exact
// values.
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
// Same rotation: both turn the axes alike (q and -q are one rotation).
void ExpectSameRotation(Quat a, Quat b, float tol = 1e-4f) {
    for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) ExpectNear(a * axis, b * axis, tol);
}

std::vector<std::string> Names(const std::vector<std::unique_ptr<GameObject>>& v) {
    std::vector<std::string> out;
    for (auto& g : v) out.push_back(g->name);
    return out;
}

TEST_F(CoreTest, ActiveInHierarchyFollowsEveryParentWhileActiveSelfIsOwn) {
    GameObject* a = World::Create("a");
    GameObject* b = World::Create("b", a);
    GameObject* c = World::Create("c", b);
    struct Case {
        bool a, b, c;
    };
    // The cases run on the same three objects without a reset, so each one also tests the change
    // from the case before. In the last, c stays active itself while both objects above it are
    // off.
    for (Case k : {Case{true, true, true}, Case{false, true, true}, Case{true, false, true}, Case{true, true, false},
                   Case{false, false, true}}) {
        a->SetActive(k.a);
        b->SetActive(k.b);
        c->SetActive(k.c);
        EXPECT_EQ(c->activeSelf(), k.c);
        EXPECT_EQ(b->activeInHierarchy(), k.a && k.b);
        EXPECT_EQ(c->activeInHierarchy(), k.a && k.b && k.c);
    }
}

TEST_F(CoreTest, SetSiblingIndexMovesAChildAndClampsTheIndex) {
    GameObject* p = World::Create("p");
    for (const char* n : {"a", "b", "c"}) World::Create(n, p);
    // Taken while the order is still a, b, c. Child lookup goes by place, so the same indices
    // would give other objects after a move.
    GameObject* a = p->child(0);
    GameObject* c = p->child(2);
    c->SetSiblingIndex(0);
    EXPECT_EQ(Names(p->children()), (Log{"c", "a", "b"}));
    EXPECT_EQ(c->siblingIndex(), 0);
    EXPECT_EQ(a->siblingIndex(), 1);
    // 99 lies past the end and becomes the last place, 2, so c, a, b turns into c, b, a. The -3
    // below becomes 0 in the same way.
    a->SetSiblingIndex(99);
    EXPECT_EQ(Names(p->children()), (Log{"c", "b", "a"}));
    a->SetSiblingIndex(-3);
    EXPECT_EQ(Names(p->children()), (Log{"a", "c", "b"}));
    a->SetAsLastSibling();
    EXPECT_EQ(Names(p->children()), (Log{"c", "b", "a"}));
    // Looking up a child does not clamp as moving one does: an index outside the list gives null.
    EXPECT_EQ(p->child(3), nullptr);
    EXPECT_EQ(p->child(-1), nullptr);
}

TEST_F(CoreTest, SetSiblingIndexOrdersTheRootsOfAScene) {
    GameObject* x = World::Create("x");
    World::Create("y");
    GameObject* z = World::Create("z");
    // An object without a parent counts the roots of its scene as its siblings. Moving z from 2 to
    // 0 pushes x from 0 to 1.
    z->SetSiblingIndex(0);
    EXPECT_EQ(Names(SceneManager::activeScene()->roots()), (Log{"z", "x", "y"}));
    EXPECT_EQ(x->siblingIndex(), 1);
}

class SetParentTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        parent = World::Create("parent");
        // The parent is moved, turned and scaled together, so a conversion that applies these in
        // the wrong order gives wrong numbers. The other object starts as a root, where local and
        // world values are the same.
        parent->transform().SetLocalPosition({10, 5, 0});
        parent->transform().SetLocalEulerAngles({0, 0, 90});
        parent->transform().SetLocalScale({2, 2, 2});
        obj = World::Create("obj");
        obj->transform().SetLocalPosition({3, 4, 1});
        obj->transform().SetLocalEulerAngles({0, 0, 30});
    }
    GameObject* parent = nullptr;
    GameObject* obj = nullptr;
};

TEST_F(SetParentTest, KeepingTheWorldPositionUnderARotatedScaledParent) {
    Quat rot = obj->transform().rotation();
    // Without a second argument the world values are kept and the local ones are worked out anew.
    obj->SetParent(parent);
    EXPECT_EQ(obj->parent(), parent);
    ExpectNear(obj->transform().position(), {3, 4, 1});
    ExpectSameRotation(obj->transform().rotation(), rot);
    ExpectNear(obj->transform().lossyScale(), {1, 1, 1});
    // (3,4,1) - (10,5,0) = (-7,-1,1), turned by -90 degrees about z and halved.
    ExpectNear(obj->transform().localPosition(), {-0.5f, 3.5f, 0.5f});
    // The parent doubles everything, so a world scale of 1 needs a local scale of 1 / 2.
    ExpectNear(obj->transform().localScale(), {0.5f, 0.5f, 0.5f});
    // 30 - 90 = -60 degrees, which is reported as 300 because angles are given from 0 up to 360.
    EXPECT_NEAR(obj->transform().localEulerAngles().z, 300, 1e-3);

    // Leaving the parent keeps the world values as well, so the local ones return to what they
    // were before the first move.
    obj->SetParent(nullptr);
    EXPECT_EQ(obj->parent(), nullptr);
    EXPECT_EQ(obj->scene(), SceneManager::activeScene());
    ExpectNear(obj->transform().localPosition(), {3, 4, 1});
    ExpectNear(obj->transform().localScale(), {1, 1, 1});
}

TEST_F(SetParentTest, WithoutKeepingTheWorldPositionTheLocalValuesStay) {
    obj->SetParent(parent, false);
    ExpectNear(obj->transform().localPosition(), {3, 4, 1});
    // Turned by 90 degrees, doubled and moved: (3,4) -> (-8,6) -> (2,11).
    ExpectNear(obj->transform().position(), {2, 11, 2});
    // With the local angle left at 30, the parent's 90 degrees are added to it.
    EXPECT_NEAR(obj->transform().eulerAngles().z, 120, 1e-3);
    ExpectNear(obj->transform().lossyScale(), {2, 2, 2});
}

TEST_F(SetParentTest, KeepingTheWorldPositionUnderANonUniformlyScaledParent) {
    // Both rotations are cleared because an uneven scale above a turned child gives a shear, which
    // a scale of three numbers cannot express.
    parent->transform().SetLocalEulerAngles({0, 0, 0});
    parent->transform().SetLocalScale({2, 4, 1});
    obj->transform().SetLocalEulerAngles({0, 0, 0});
    obj->SetParent(parent);
    ExpectNear(obj->transform().position(), {3, 4, 1});
    ExpectNear(obj->transform().lossyScale(), {1, 1, 1});
    // The offset is divided axis by axis: (3 - 10) / 2 = -3.5, (4 - 5) / 4 = -0.25 and 1 / 1 = 1.
    ExpectNear(obj->transform().localPosition(), {-3.5f, -0.25f, 1});
}

TEST_F(SetParentTest, RefusesToMakeAnObjectAChildOfItselfOrOfItsDescendant) {
    GameObject* child = World::Create("child", obj);
    GameObject* grandchild = World::Create("grandchild", child);
    // Accepting this would close a loop: obj above child above grandchild above obj, cut off from
    // the roots. The call logs an error and leaves every link as it was.
    obj->SetParent(grandchild);
    EXPECT_TRUE(LoggedErrorWith("obj"));
    obj->SetParent(obj);
    EXPECT_EQ(obj->parent(), nullptr);
    EXPECT_EQ(grandchild->parent(), child);
    EXPECT_EQ(obj->childCount(), 1);
    // One error for each of the two refused calls.
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(SetParentTest, MovingUnderAnInactiveParentDisablesAndMovingBackEnables) {
    obj->AddComponent<Recorder>("r");
    parent->SetActive(false);
    // Drops the notes made when the recorder was added, so the last check sees only what the two
    // moves caused.
    TakeCalls();
    obj->SetParent(parent);
    EXPECT_FALSE(obj->activeInHierarchy());
    obj->SetParent(nullptr);
    EXPECT_TRUE(obj->activeInHierarchy());
    EXPECT_EQ(TakeCalls(), (Log{"r.Disable", "r.Enable"}));
}

TEST_F(CoreTest, FindFollowsAPathOfChildNamesAndPathNamesTheWayFromTheRoot) {
    GameObject* root = World::Create("Root");
    GameObject* a = World::Create("A", root);
    GameObject* b = World::Create("B", a);
    // A second B directly under the root. A search that ignored the path could return this one for
    // "A/B", and since it has no children, "B/A" must find nothing.
    World::Create("B", root);
    EXPECT_EQ(root->Find("A/B"), b);
    EXPECT_EQ(root->Find("A"), a);
    EXPECT_EQ(root->Find("A/C"), nullptr);
    EXPECT_EQ(root->Find("B/A"), nullptr);
    // A scene's path begins with the name of a root, while an object's path begins with the name
    // of one of its children. That is why "A/B" works from the root object but not from the scene.
    EXPECT_EQ(SceneManager::activeScene()->Find("Root/A/B"), b);
    EXPECT_EQ(SceneManager::activeScene()->Find("Root"), root);
    EXPECT_EQ(SceneManager::activeScene()->Find("A/B"), nullptr);
    EXPECT_EQ(b->Path(), "Root/A/B");
    EXPECT_EQ(root->Path(), "Root");
    EXPECT_EQ(SceneManager::activeScene()->Find(b->Path()), b);
}

// ---- transforms ----

TEST_F(CoreTest, WorldValuesFollowEveryChangeUpTheChain) {
    GameObject* a = World::Create("a");
    GameObject* b = World::Create("b", a);
    GameObject* c = World::Create("c", b);
    b->transform().SetLocalPosition({1, 0, 0});
    c->transform().SetLocalPosition({0, 1, 0});
    // The position is read after each change to an object further up, so a value kept from an
    // earlier read would show as a wrong result.
    ExpectNear(c->transform().position(), {1, 1, 0});

    a->transform().SetLocalPosition({10, 0, 0});
    ExpectNear(c->transform().position(), {11, 1, 0});
    b->transform().SetLocalEulerAngles({0, 0, 90});
    // b stands at x = 11, and its turn takes c's offset (0,1) to (-1,0), so c lands at 10.
    ExpectNear(c->transform().position(), {10, 0, 0});
    a->transform().SetLocalScale({3, 3, 3});
    // Both offsets grow threefold and cancel out: 10 + 3 - 3 = 10.
    ExpectNear(c->transform().position(), {10, 0, 0});
    c->transform().SetLocalPosition({0, 2, 0});
    // c's offset is now 2, turned and tripled: 10 + 3 - 6 = 7.
    ExpectNear(c->transform().position(), {7, 0, 0});
    ExpectNear(c->transform().lossyScale(), {3, 3, 3});
    EXPECT_NEAR(c->transform().eulerAngles().z, 90, 1e-3);

    c->transform().SetPosition({0, 0, 5});
    ExpectNear(c->transform().position(), {0, 0, 5});
    // Going to world space and back must return the same point, here through a chain that is
    // turned and scaled.
    ExpectNear(c->transform().InverseTransformPoint(c->transform().TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(CoreTest, EulerAnglesRoundTripThroughTheRotation) {
    // The list includes x at 90 and 270 and values close to them. At those poles y and z turn
    // about the same axis, so many triples describe one rotation and the original angles cannot be
    // told from it.
    const Vec3 angles[] = {{0, 0, 0},     {0, 0, 90},     {0, 0, 315},   {30, 45, 60},  {10, 200, 350},
                           {45, 0, 0},    {0, 270, 0},    {300, 10, 20}, {89.5f, 20, 30}, {270.3f, 10, 80},
                           {90, 0, 0},    {270, 45, 0},   {90, 30, 40},  {60, 120, 180}};
    for (Vec3 e : angles) {
        SCOPED_TRACE(testing::Message() << e.x << ", " << e.y << ", " << e.z);
        Quat q = Quat::Euler(e);
        Vec3 back = q.ToEuler();
        for (float v : {back.x, back.y, back.z}) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 360);
        }
        // Compares the rotations and not the angles, since at a pole a different triple may be
        // just as right.
        ExpectSameRotation(Quat::Euler(back), q);
    }
    // Away from the poles the angles come back as they were given.
    for (Vec3 e : {Vec3{0, 0, 90}, Vec3{30, 45, 60}, Vec3{10, 200, 350}, Vec3{300, 10, 20}})
        ExpectNear(Quat::Euler(e).ToEuler(), e, 1e-3f);
}

TEST_F(CoreTest, EulerAnglesApplyZThenXThenY) {
    // The other order would give (0,0,1), because y leaves +y alone and x then turns it to +z. So
    // the result tells the two orders apart.
    Quat q = Quat::Euler({90, 90, 0});
    // x turns +y to +z, then y turns +z to +x.
    ExpectNear(q * Vec3{0, 1, 0}, {1, 0, 0});
    Quat r = Quat::Euler({90, 0, 90});
    // z turns +x to +y, then x turns +y to +z.
    ExpectNear(r * Vec3{1, 0, 0}, {0, 0, 1});
}

class RectTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        panel = World::Create("panel", nullptr, true)->rectTransform();
        // The panel has no parent rectangle to stretch in, so this is its full size.
        panel->SetSizeDelta({400, 200});
    }
    // The anchored position is set last, so that it holds whatever the earlier setters do to the
    // rectangle.
    RectTransform* Child(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta, Vec2 anchored) {
        auto* rt = World::Create("child", &panel->gameObject(), true)->rectTransform();
        rt->SetAnchorMin(anchorMin);
        rt->SetAnchorMax(anchorMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(sizeDelta);
        rt->SetAnchoredPosition(anchored);
        return rt;
    }
    RectTransform* panel = nullptr;
};

TEST_F(RectTest, AnchoredPositionIsMeasuredFromTheAnchorsInTheParentRectangle) {
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, anchored;
        Vec3 local;
        Vec2 size;
    };
    // The panel's rectangle runs from (-200,-100) to (200,100).
    for (Case c : {Case{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {10, 20, 0}, {100, 50}},
                   Case{{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {190, 90, 0}, {100, 50}},
                   Case{{0, 0}, {0, 0}, {0, 0}, {5, 5}, {-195, -95, 0}, {100, 50}},
                   Case{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0, 0}, {500, 250}},
                   Case{{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, -90, 0}, {500, 50}}}) {
        // Anchors that coincide make the size equal to the size delta. Anchors that lie apart add
        // the span between them: in the fourth case 400 + 100 = 500 and 200 + 50 = 250. In the
        // last only the width stretches, and the pivot sits 10 above the bottom edge, at -100 + 10
        // = -90.
        RectTransform* rt = Child(c.anchorMin, c.anchorMax, c.pivot, {100, 50}, c.anchored);
        ExpectNear(rt->localPosition(), c.local);
        EXPECT_NEAR(rt->size().x, c.size.x, 1e-3);
        EXPECT_NEAR(rt->size().y, c.size.y, 1e-3);
        EXPECT_EQ(rt->anchoredPosition(), c.anchored);
        // Detached and destroyed at once, so that the next case starts with an empty panel.
        World::DestroyNow(panel->gameObject().DetachChild(&rt->gameObject()));
    }
}

TEST_F(RectTest, SetLocalPositionAndSetSizeKeepTheAnchoredValuesConsistent) {
    RectTransform* rt = Child({1, 0}, {1, 1}, {1, 0.5f}, {100, 0}, {0, 0});
    rt->SetLocalPosition({150, 30, 2});
    // The anchors span the right edge, and the pivot's reference point on it is (200,0), so 150 -
    // 200 = -50 and 30 - 0 = 30.
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{-50, 30}));
    EXPECT_EQ(rt->anchoredPosition3D().z, 2);
    rt->SetSize({80, 120});
    EXPECT_NEAR(rt->size().x, 80, 1e-3);
    EXPECT_NEAR(rt->size().y, 120, 1e-3);
    // The width has no stretch, so its delta is 80 itself. The anchors already span 200 in height,
    // so 120 needs a delta of 120 - 200 = -80.
    EXPECT_EQ(rt->sizeDelta(), (Vec2{80, -80}));
}

TEST_F(RectTest, WorldCornersFollowThePivotAndTheParentsPlaceAndScale) {
    panel->transform().SetLocalPosition({100, 50, 0});
    panel->transform().SetLocalScale({2, 2, 1});
    RectTransform* rt = Child({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {100, 50}, {10, 0});
    // The corners come in the order bottom left, top left, top right, bottom right.
    Vec3 c[4];
    rt->GetWorldCorners(c);
    // Local rectangle: x 10..110, y -50..0; doubled and moved by (100,50).
    ExpectNear(c[0], {120, -50, 0});
    ExpectNear(c[1], {120, 50, 0});
    ExpectNear(c[2], {320, 50, 0});
    ExpectNear(c[3], {320, -50, 0});
}

TEST_F(RectTest, ChildAnchoredToTheRightEdgeFollowsAParentThatWidens) {
    RectTransform* rt = Child({1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {60, 60}, {-20, 0});
    GameObject* grandchild = World::Create("mark", &rt->gameObject());
    ExpectNear(rt->transform().position(), {180, 0, 0});
    ExpectNear(grandchild->transform().position(), {180, 0, 0});
    // The right edge moves from 200 to 300 and the child keeps its distance of 20, going from 180
    // to 280. Nothing is set on the child or the grandchild, yet both must follow.
    panel->SetSizeDelta({600, 200});
    ExpectNear(rt->transform().position(), {280, 0, 0});
    ExpectNear(grandchild->transform().position(), {280, 0, 0});
    EXPECT_EQ(rt->anchoredPosition(), (Vec2{-20, 0}));
    Vec3 c[4];
    rt->GetWorldCorners(c);
    ExpectNear(c[2], {280, 30, 0});
}

}  // namespace
}  // namespace eng::test
