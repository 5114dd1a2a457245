/*
 * Checks how views are linked, focused, updated, messaged and closed in a tree of groups, and how
 * holders let go of them. LogView and LogGroup write what reaches them into g_log, and the tests
 * compare the whole log, so the order of events counts as much as their presence. Close detaches a
 * view and gives up a reference, which deletes the logging views, so views to be closed are made
 * with new. Views on the stack are taken out of their group before they go out of scope.
 */
#include "dxdraw/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxdraw/sprite.h"
#include "dxdraw/surface.h"
#include "lib/refptr.h"

namespace {

// Shared by all tests here. Destructors write to it too, so a view on the stack leaves a "delete"
// entry when its test ends; a test that reads the log clears it first.
std::vector<std::string> g_log;

// A view that logs what reaches it.
class LogView : public virtual ssView {
public:
    explicit LogView(std::string name) : m_name(std::move(name)) {}
    ~LogView() override { g_log.push_back("delete " + m_name); }
    // Returning 0 without calling the base is how a view answers a search with "it's me"; other
    // messages go on to ssView.
    int OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) override {
        if (!Log(msg)) return 0;
        return ssView::OnMessage(msg, p1, p2);
    }
    // Logs a message; false when this view is the one ROUTE_FIND looks for.
    bool Log(uint32_t msg) {
        // The detach entry comes from a message sent while the view is still whole, the delete
        // entry from its destructor, so the log can show that one precedes the other.
        if (msg == VM_DETACH) g_log.push_back("detach " + m_name);
        if (msg == 0x7000) g_log.push_back("msg " + m_name);
        return !(msg == 0x7001 && m_name == m_findMe);
    }
    void SetFlags(uint16_t mask, int on) override {
        ++m_setFlagsCalls;
        ssView::SetFlags(mask, on);
    }
    int Update() override {
        g_log.push_back("update " + m_name);
        // Close deletes this view, so no member may be touched after it; the name is logged
        // beforehand for the same reason.
        if (m_closeInUpdate) Close();
        return 0;
    }
    std::string m_name;
    std::string m_findMe;
    int m_setFlagsCalls = 0;
    bool m_closeInUpdate = false;
};

// Joins the group's behaviour and the logging over a single ssView, which works because the base
// is virtual. Functions overridden on both sides, such as Update, need one final version here, and
// each forward picks the side: the group for children and routing, LogView for counting SetFlags.
class LogGroup : public ssGroup, public LogView {
public:
    explicit LogGroup(std::string name) : LogView(std::move(name)) {}
    void Detach() override { ssGroup::Detach(); }
    int OnMessage(uint32_t msg, ViewParam p1, ViewParam p2) override {
        if (!Log(msg)) return 0;
        return ssGroup::OnMessage(msg, p1, p2);
    }
    intptr_t Dispatch(int route, uint32_t msg, ViewParam p1, ViewParam p2) override {
        return ssGroup::Dispatch(route, msg, p1, p2);
    }
    int Update() override { return ssGroup::Update(); }
    void Draw(DrawContext* c) override { ssGroup::Draw(c); }
    void SetFlags(uint16_t mask, int on) override { LogView::SetFlags(mask, on); }
};

TEST(ViewTree, RingOrderAndSiblings) {
    ssGroup g;
    ssView a, b, c;
    g.AddChild(&a);
    g.AddChild(&b);
    g.AddChild(&c);
    EXPECT_EQ(g.GetFirstChild(), &a);
    EXPECT_EQ(g.GetLastChild(), &c);
    // The links form a ring, so the last child points back to the first. The sibling getters hide
    // this and return null at either end.
    EXPECT_EQ(c.m_pNext, &a);
    EXPECT_EQ(a.GetNextSibling(), &b);
    EXPECT_EQ(c.GetNextSibling(), nullptr);
    EXPECT_EQ(a.GetPrevSibling(), nullptr);
    EXPECT_EQ(c.GetPrevSibling(), &b);

    g.RemoveChild(&c);
    EXPECT_EQ(g.GetLastChild(), &b);
    EXPECT_EQ(b.m_pNext, &a);
    ssView stranger;
    // Removing a view that isn't a child leaves the ring as it was.
    g.RemoveChild(&stranger);
    EXPECT_EQ(g.GetLastChild(), &b);
    g.RemoveChild(&a);
    g.RemoveChild(&b);
    EXPECT_EQ(g.GetLastChild(), nullptr);
    EXPECT_EQ(g.GetFirstChild(), nullptr);
}

TEST(ViewTree, FocusPassesToTheNextSiblingOnDetach) {
    ssGroup g;
    ssView a, b, c;
    g.AddChild(&a);
    g.AddChild(&b);
    g.AddChild(&c);
    g.SetFocus(&b);
    EXPECT_TRUE(b.GetFlags() & VF_FOCUS);
    // Detaching the focused view hands the focus on, moves VF_FOCUS with it, and leaves the view
    // without a parent and hidden.
    b.Detach();
    EXPECT_EQ(g.GetFocus(), &c);
    EXPECT_FALSE(b.GetFlags() & VF_FOCUS);
    EXPECT_TRUE(c.GetFlags() & VF_FOCUS);
    EXPECT_EQ(b.m_pParent, nullptr);
    EXPECT_FALSE(b.IsVisible());
    c.Detach();  // the last child: the focus wraps round to the first
    EXPECT_EQ(g.GetFocus(), &a);
    a.Detach();  // the only child: nobody has the focus
    EXPECT_EQ(g.GetFocus(), nullptr);
    EXPECT_FALSE(a.GetFlags() & VF_FOCUS);
}

TEST(ViewTree, ClosingAGroupClosesChildrenFirstEachDetachedBeforeDeletion) {
    g_log.clear();
    ssGroup root;
    LogGroup* outer = new LogGroup("outer");
    root.AddChild(outer);
    LogGroup* inner = new LogGroup("inner");
    outer->AddChild(new LogView("a"));
    outer->AddChild(inner);
    inner->AddChild(new LogView("b"));
    outer->Close();
    // Children close from last to first, and each subtree is finished before the sibling in front
    // of it: inner with its b goes before a, and outer itself goes last.
    EXPECT_EQ(g_log, (std::vector<std::string>{"detach b", "delete b", "detach inner", "delete inner", "detach a",
                                               "delete a", "detach outer", "delete outer"}));
    EXPECT_EQ(root.GetLastChild(), nullptr);
}

TEST(ViewTree, ShowAndHideOnlyCallSetFlagsOnChange) {
    LogView v("v");
    // A new view is already visible, so this changes nothing; of the two Hide calls below only the
    // first counts.
    v.Show();
    EXPECT_EQ(v.m_setFlagsCalls, 0);
    v.Hide();
    v.Hide();
    EXPECT_EQ(v.m_setFlagsCalls, 1);
    v.Show();
    EXPECT_EQ(v.m_setFlagsCalls, 2);
}

TEST(ViewTree, AChildClosingItselfDuringUpdate) {
    g_log.clear();
    ssGroup g;
    LogView* a = new LogView("a");
    LogView* b = new LogView("b");
    LogView* c = new LogView("c");
    g.AddChild(a);
    g.AddChild(b);
    g.AddChild(c);
    // b is deleted in the middle of the group's walk, so its successor has to be known before its
    // Update runs; c must still get its turn.
    b->m_closeInUpdate = true;
    g.Update();
    EXPECT_EQ(g_log, (std::vector<std::string>{"update a", "update b", "detach b", "delete b", "update c"}));
    c->m_closeInUpdate = true;
    g_log.clear();
    g.Update();  // the last child closes itself: the walk ends there
    EXPECT_EQ(g_log, (std::vector<std::string>{"update a", "update c", "detach c", "delete c"}));
    // The group is on the stack and a was made with new, so the test closes the remaining child
    // itself.
    a->Close();
}

TEST(ViewTree, MessageRoutes) {
    g_log.clear();
    LogGroup g("g");
    LogView a("a"), b("b");
    g.AddChild(&a);
    g.AddChild(&b);

    EXPECT_EQ(g.Dispatch(ROUTE_FOCUS, 0x7000, 0, 0), 1);  // nobody focused: nothing delivered
    EXPECT_TRUE(g_log.empty());
    g.SetFocus(&b);
    g.Dispatch(ROUTE_FOCUS, 0x7000, 0, 0);
    g.Dispatch(ROUTE_FIRSTCHILD, 0x7000, 0, 0);
    EXPECT_EQ(g.Dispatch(ROUTE_BROADCAST, 0x7000, 0, 0), 1);
    // One entry from the focus route, one from the first child route, then the broadcast, which
    // reaches the group before its children in order.
    EXPECT_EQ(g_log, (std::vector<std::string>{"msg b", "msg a", "msg g", "msg a", "msg b"}));

    b.m_findMe = "b";
    // The result is an ssView pointer. With a virtual base its address can differ from that of the
    // LogView, so the cast must come before the comparison.
    EXPECT_EQ(g.Dispatch(ROUTE_FIND, 0x7001, 0, 0), reinterpret_cast<intptr_t>(static_cast<ssView*>(&b)));
    // A search without a match gives 0, whereas an unknown route below gives 1.
    EXPECT_EQ(a.Dispatch(ROUTE_FIND, 0x7001, 0, 0), 0);
    EXPECT_EQ(g.Dispatch(99, 0x7000, 0, 0), 1);

    int count = 0;
    // The address of the counter travels in the first parameter, and the group counts itself: 1 +
    // 2 children = 3.
    g.OnMessage(VM_COUNT, reinterpret_cast<ViewParam>(&count), 0);
    EXPECT_EQ(count, 3);
    a.Detach();
    b.Detach();
}

TEST(ViewTree, ReleaseViewHolder) {
    g_log.clear();
    ssGroup g;
    ssView* held = new LogView("held");
    g.AddChild(held);
    // Closes the view and clears the pointer, which makes the second call harmless.
    ReleaseViewHolder(&held);
    EXPECT_EQ(held, nullptr);
    ReleaseViewHolder(&held);
    EXPECT_EQ(g_log, (std::vector<std::string>{"detach held", "delete held"}));
}

// A screen that leaves by an exception from inside a wait (the game's ScriptException)
// lets go of its view, its counted sprite and its surface on the way out, without a
// catch of its own.
struct LeaveScreen {};

TEST(ViewTree, HoldersReleaseEverythingWhenAScreenLeavesByException) {
    g_log.clear();
    ssGroup g;
    DxDraw::DxSurface* kept = DxDraw::CreateSurface(32);
    auto* sprite = new DxDraw::DxSurfaceSprite32(4, 4);
    sprite->AddRef();  // the screen's own reference besides the tree's
    g.AddChild(sprite);
    try {
        ViewHolder<LogView> view(new LogView("panel"));
        g.AddChild(view.Get());
        // Takes over one of the sprite's two references. On the way out its Close removes the
        // sprite from the group and leaves one reference, which the last line of the test gives
        // up.
        ViewHolder<DxDraw::DxSurfaceSprite32> heldSprite(sprite);
        RefPtr<DxDraw::DxSurface> picture(kept);
        // The RefPtr adopts the reference from CreateSurface, so the count goes 1 + 1 = 2, back to
        // 1 when the exception unwinds, and to 0 with the Release below.
        picture->AddRef();
        throw LeaveScreen{};
    } catch (const LeaveScreen&) {}
    EXPECT_EQ(g_log, (std::vector<std::string>{"detach panel", "delete panel"}));
    EXPECT_EQ(g.GetFirstChild(), nullptr) << "the sprite's other reference is kept, off the screen";
    EXPECT_EQ(kept->Release(), 0) << "one reference left, now the last";

    ViewHolder<LogView> moved(new LogView("moved"));
    ViewHolder<LogView> taker(std::move(moved));
    EXPECT_FALSE(moved);
    // Forget hands the view back to the caller, who must close it; the holder's destructor then
    // does nothing.
    LogView* forgotten = taker.Forget();
    EXPECT_EQ(g_log.size(), 2u) << "moving and forgetting close nothing";
    forgotten->Close();
    sprite->Close();
}

}  // namespace
