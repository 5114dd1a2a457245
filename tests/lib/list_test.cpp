/*
 * Exercises intrusive lists, in which the nodes carry their own links and a group owns the nodes
 * put into it. Nodes are chained by their next pointers, inserted as a whole chain, then looked
 * up, removed or deleted, while the tests compare order, counts and back pointers. Destroying a
 * node takes it out of its group, and destroying a group deletes its members. The last test covers
 * free functions that need no group, just a next pointer.
 */
#include "lib/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Item and Group name each other as template arguments, so one must be declared before either is
// defined.
struct Group;
// Item destructors log their values here, in order. Groups in other tests add to it as well, so a
// test clears it before relying on it.
std::vector<int> g_deleted;

struct Item : CListNode<Item, Group> {
    explicit Item(int v) : value(v) {}
    ~Item() override { g_deleted.push_back(value); }
    int value;
};

struct Group : CListGroup<Group, Item> {};

// Links nodes into a chain by their next pointers, as Insert expects.
Item* Chain(std::vector<Item*> items) {
    // Only the next pointers are set; Insert has to fill in the previous and group pointers. The
    // vector must not be empty, because front() is taken from it.
    for (size_t i = 0; i + 1 < items.size(); ++i) items[i]->m_pNext = items[i + 1];
    return items.front();
}

std::vector<int> Values(const Group& g) {
    std::vector<int> v;
    for (Item* i = g.GetHead(); i; i = i->GetNext()) v.push_back(i->value);
    return v;
}

TEST(ListGroup, InsertsChainsBeforeTheHeadAndAtTheEnd) {
    Group g;
    g.Insert(nullptr, Chain({new Item(4), new Item(5)}));
    // The chain goes in front of the node given, keeping its own order, so 1, 2, 3 land before 4,
    // 5. A null position appends, and a null chain changes nothing.
    g.Insert(g.GetHead(), Chain({new Item(1), new Item(2), new Item(3)}));
    g.Insert(nullptr, nullptr);
    EXPECT_EQ(Values(g), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(g.m_nCount, 5u);
    EXPECT_EQ(g.GetTail()->value, 5);
    EXPECT_EQ(g.GetTail()->GetPrev()->value, 4);
    for (Item* i = g.GetHead(); i; i = i->GetNext()) EXPECT_EQ(i->GetGroup(), &g);
}

TEST(ListGroup, AtFromBothEnds) {
    Group g;
    for (int v = 0; v < 5; ++v) g.Insert(nullptr, new Item(v));
    // Negative indexes count back from the tail: with five items -1 is the last, -5 the first, and
    // -6 is out of range just as 5 is.
    const struct {
        int index;
        int value;  // -1: null
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {5, -1}, {-1, 4}, {-2, 3}, {-4, 1}, {-5, 0}, {-6, -1}};
    for (const auto& c : cases) {
        Item* i = g.At(c.index);
        EXPECT_EQ(i ? i->value : -1, c.value) << c.index;
    }
    Group empty;
    EXPECT_EQ(empty.At(0), nullptr);
    EXPECT_EQ(empty.At(-1), nullptr);
}

TEST(ListGroup, RemoveAndDestruction) {
    g_deleted.clear();
    Group other;
    Item* stranger = new Item(99);
    other.Insert(nullptr, stranger);

    Group g;
    Item* a = new Item(1);
    Item* b = new Item(2);
    g.Insert(nullptr, Chain({a, b, new Item(3)}));
    // Remove refuses a node of another group and leaves that group's count alone.
    EXPECT_EQ(g.Remove(stranger), nullptr);
    EXPECT_EQ(other.m_nCount, 1u);
    EXPECT_EQ(g.Remove(nullptr), nullptr);

    delete b;  // a member leaves its group when destroyed
    EXPECT_EQ(Values(g), (std::vector<int>{1, 3}));
    // Remove unlinks without deleting, so the caller owns the node from here on and has to delete
    // it.
    EXPECT_EQ(g.Remove(a), a);
    EXPECT_EQ(a->m_pGroup, nullptr);
    EXPECT_EQ(a->m_pNext, nullptr);
    delete a;
    EXPECT_EQ(Values(g), (std::vector<int>{3}));
    EXPECT_EQ(g.GetHead(), g.GetTail());
}

TEST(ListGroup, DeletingANestedGroupDeletesItsMembersAndLeavesItsOwner) {
    g_deleted.clear();
    // A group is a node too, so it can sit in another group beside a plain one. Deleting it must
    // delete its items from head to tail and also unlink it, taking the outer count from 2 to 1.
    ListGroup outer;
    Group* inner = new Group;
    outer.Insert(nullptr, new ListNode);
    outer.Insert(nullptr, inner);
    inner->Insert(nullptr, Chain({new Item(1), new Item(2), new Item(3)}));
    delete inner;
    EXPECT_EQ(g_deleted, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(outer.m_nCount, 1u);
}

struct Cmd;
struct CmdList : CDoubleListGroup<CmdList, Cmd> {};
struct Cmd : CDoubleListNode<Cmd, CmdList> {
    explicit Cmd(int v) : value(v) {}
    int value;
};

TEST(DoubleListGroup, SameLinking) {
    CmdList list;
    Cmd* a = new Cmd(1);
    list.Insert(nullptr, a);
    Cmd* c = new Cmd(3);
    list.Insert(nullptr, c);
    // Inserting before c, which isn't the head, tests linking on both sides of the new node.
    list.Insert(c, new Cmd(2));
    std::vector<int> v;
    for (Cmd* i = list.GetHead(); i; i = i->GetNext()) v.push_back(i->value);
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
    delete a;
    EXPECT_EQ(list.GetHead()->value, 2);
    EXPECT_EQ(list.GetHead()->GetPrev(), nullptr);
    EXPECT_EQ(list.m_nCount, 2u);
}

struct Link {
    Link* m_pNext = nullptr;
    int v;
};

TEST(Chains, AppendAndAt) {
    // c already leads to d, so appending c brings two links and d ends up at index 3.
    Link a{nullptr, 1}, b{nullptr, 2}, c{nullptr, 3}, d{nullptr, 4};
    c.m_pNext = &d;
    Link* head = AppendToChain<Link>(nullptr, &a);
    EXPECT_EQ(head, &a);
    head = AppendToChain(head, &b);
    head = AppendToChain(head, &c);  // a chain of two
    EXPECT_EQ(ChainAt(head, 0)->v, 1);
    EXPECT_EQ(ChainAt(head, 3)->v, 4);
    EXPECT_EQ(ChainAt(head, 4), nullptr);
    EXPECT_EQ(ChainAt<Link>(nullptr, 0), nullptr);
}

}  // namespace
