// The undo manager: history, redo tail, budget, listener and actions arriving during a replay.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/debug_log_text.h"
#include "core/delete_owned_pointers.h"
#include "core/tfunctor.h"
#include "core/undo_action.h"
#include "core/undo_manager.h"

namespace {

// Sizes are 32-bit, and the largest product here, 100 x 1,048,576 = 104,857,600, fits.
constexpr int32_t kMiB = 1024 * 1024;

// Writes what happens to it into a shared journal: "undo A", "redo A", "delete A".
class JournalAction : public cUndoAction
{
public:
    // The journal is borrowed and must outlive the action, because the destructor still writes to
    // it. The size is assigned in the body since it is a field of the base class.
    JournalAction(std::vector<std::string>* journal, std::string name, int32_t bytes = 0,
                  std::function<void()> onUndo = {})
        : journal_(journal), name_(std::move(name)), onUndo_(std::move(onUndo))
    {
        size = bytes;
    }
    ~JournalAction() override { journal_->push_back("delete " + name_); }
    void Redo() override { journal_->push_back("redo " + name_); }
    void Undo() override
    {
        // Recorded before the callback runs, so entries made by nested calls follow this one.
        journal_->push_back("undo " + name_);
        if (onUndo_)
            onUndo_();
    }
    const char* GetName() override { return name_.c_str(); }

private:
    std::vector<std::string>* journal_;
    std::string name_;
    std::function<void()> onUndo_;
};

// Records every {can undo, can redo} it is told, and its own deletion.
class ListenerRecord
{
public:
    uint32_t Told(void* sender, void* data)
    {
        // The data is two bytes: the first says whether undo is possible, the second whether redo
        // is.
        const auto* state = static_cast<const uint8_t*>(data);
        told.push_back({sender == nullptr, state[0] != 0, state[1] != 0});
        return 0;
    }
    struct Told_
    {
        bool senderZero;
        bool canUndo;
        bool canRedo;
        bool operator==(const Told_&) const = default;
    };
    std::vector<Told_> told;
};

class UndoManagerTest : public ::testing::Test
{
protected:
    // The manager takes ownership of the functor, which is why nothing here deletes it. The same
    // goes for the actions passed to AddAction below.
    void SetUp() override { manager.listener = new TSpecificFunctor<ListenerRecord>(&record, &ListenerRecord::Told); }

    void Add(const std::string& name, int32_t bytes = 0, std::function<void()> onUndo = {})
    {
        manager.AddAction(new JournalAction(&journal, name, bytes, std::move(onUndo)), false);
    }

    // The record and the journal are declared before the manager and so destroyed after it. The
    // manager's destructor deletes its actions, and these write to the journal.
    ListenerRecord record;
    std::vector<std::string> journal;
    UndoManager manager;
};

using Journal = std::vector<std::string>;

TEST_F(UndoManagerTest, UndoAndRedoWalkTheHistoryInOrder)
{
    Add("A");
    Add("B");
    manager.Undo();
    manager.Undo();
    manager.Redo();
    EXPECT_EQ(journal, (Journal{"undo B", "undo A", "redo A"}));
    // The position is the number of actions currently applied: 2 after the adds, 0 after two
    // undos, 1 after the redo. The count also includes those waiting to be redone.
    EXPECT_EQ(manager.position, 1);
    EXPECT_EQ(manager.count, 2);
}

TEST_F(UndoManagerTest, ANewActionAfterTwoUndosDeletesTheRedoTail)
{
    Add("A");
    Add("B");
    Add("C");
    manager.Undo();
    manager.Undo();
    Add("D");
    // B and C were undone and cannot be replayed on top of D, so they are deleted, in history
    // order. A and D remain, with nothing left to redo.
    EXPECT_EQ(journal, (Journal{"undo C", "undo B", "delete B", "delete C"}));
    journal.clear();
    manager.Redo();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(manager.position, 2);
    EXPECT_EQ(manager.count, 2);
}

TEST_F(UndoManagerTest, TheBudgetDiscardsTheOldestActions)
{
    // A and B come to 140 MiB, so A goes. B, C and D make 120 MiB and stay, but E raises that to
    // 130 MiB and costs B, leaving 50 + 30 + 10 = 90 MiB. The limit thus lies between 120 and 130
    // MiB.
    Add("A", 100 * kMiB);
    Add("B", 40 * kMiB);
    EXPECT_EQ(journal, (Journal{"delete A"}));
    EXPECT_EQ(manager.position, 1);
    EXPECT_EQ(manager.totalSize, 40 * kMiB);
    Add("C", 50 * kMiB);
    Add("D", 30 * kMiB);
    EXPECT_EQ(journal, (Journal{"delete A"}));
    Add("E", 10 * kMiB);
    EXPECT_EQ(journal, (Journal{"delete A", "delete B"}));
    EXPECT_EQ(manager.totalSize, 90 * kMiB);
    EXPECT_EQ(manager.count, 3);
}

TEST_F(UndoManagerTest, AnActionOfTheWholeBudgetIsNotKept)
{
    Add("A", 1);
    // Discarding from the old end removes A first and then the new action itself, so the caller's
    // pointer is already dead when AddAction returns.
    Add("Huge", UNDO_BUDGET);
    EXPECT_EQ(journal, (Journal{"delete A", "delete Huge"}));
    EXPECT_EQ(manager.position, 0);
    EXPECT_EQ(manager.count, 0);
    EXPECT_EQ(manager.totalSize, 0);
    EXPECT_EQ(record.told.back(), (ListenerRecord::Told_{true, false, false}));
}

TEST_F(UndoManagerTest, AnActionTooLargeAfterAnUndoLeavesNothingToRedo)
{
    Add("A");
    manager.Undo();
    // The undone A is dropped even though its replacement is not kept, so the redo that follows
    // does nothing.
    Add("Huge", UNDO_BUDGET);
    journal.clear();
    manager.Redo();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(record.told.back(), (ListenerRecord::Told_{true, false, false}));
}

TEST_F(UndoManagerTest, TheListenerIsToldEveryChange)
{
    using T = ListenerRecord::Told_;
    Add("A");
    Add("B");
    manager.Undo();
    manager.Redo();
    manager.Undo();
    manager.Undo();
    manager.Clear();
    // One entry per call above, from the two adds to Clear. The third, after undoing B, allows
    // both directions because A is still applied and B can be redone.
    EXPECT_EQ(record.told, (std::vector<T>{{true, true, false},
                                           {true, true, false},
                                           {true, true, true},
                                           {true, true, false},
                                           {true, true, true},
                                           {true, false, true},
                                           {true, false, false}}));
}

TEST_F(UndoManagerTest, NothingToUndoOrRedoLeavesTheListenerUntold)
{
    manager.Undo();
    manager.Redo();
    Add("A");
    manager.Redo();
    EXPECT_EQ(record.told.size(), 1u);
}

TEST_F(UndoManagerTest, AnActionAddedDuringAnUndoIsDeletedAndTheHistoryKept)
{
    Add("A");
    // The callback runs inside B's Undo. Recording normally deletes the redo tail, so accepting
    // Echo at that point would endanger the history being replayed; it is deleted instead, and B
    // can still be redone.
    Add("B", 0, [this] { Add("Echo"); });
    manager.Undo();
    EXPECT_EQ(journal, (Journal{"undo B", "delete Echo"}));
    manager.Redo();
    EXPECT_EQ(journal.back(), "redo B");
    EXPECT_EQ(manager.count, 2);
    EXPECT_EQ(manager.busy, 0);
}

TEST_F(UndoManagerTest, ANestedUndoKeepsTheOuterReplayBusy)
{
    // Like a paste that undoes the cut it was chained to, then records something.
    Add("Cut");
    Add("Paste", 0, [this] {
        // When this inner Undo returns, the outer one is still running. It must not reset busy to
        // 0, or Echo would be recorded in the middle of the replay.
        manager.Undo();
        Add("Echo");
    });
    manager.Undo();
    EXPECT_EQ(journal, (Journal{"undo Paste", "undo Cut", "delete Echo"}));
    EXPECT_EQ(manager.position, 0);
    EXPECT_EQ(manager.count, 2);
    EXPECT_EQ(manager.busy, 0);
}

TEST_F(UndoManagerTest, ADisabledManagerDeletesWhatItIsGiven)
{
    manager.enabled = 0;
    Add("A");
    // AddAction takes ownership even while disabled, so the action is deleted and not leaked, and
    // the listener hears nothing.
    EXPECT_EQ(journal, (Journal{"delete A"}));
    EXPECT_EQ(manager.count, 0);
    EXPECT_TRUE(record.told.empty());
}

TEST_F(UndoManagerTest, TheReservedFlagLogsAnAssertionAndTheActionIsKept)
{
    manager.AddAction(new JournalAction(&journal, "A"), true);
    EXPECT_TRUE(AssertionLogged("UndoManager", 44));
    EXPECT_EQ(manager.count, 1);
}

TEST_F(UndoManagerTest, ClearDeletesEveryAction)
{
    Add("A", 5);
    Add("B", 7);
    manager.Undo();
    manager.Clear();
    // Clear removes applied actions and those waiting for redo alike, from the front: A was still
    // applied, B already undone.
    EXPECT_EQ(journal, (Journal{"undo B", "delete A", "delete B"}));
    EXPECT_EQ(manager.totalSize, 0);
    EXPECT_TRUE(manager.actions.empty());
}

TEST(UndoManager, DestructionDeletesTheListenerAndEveryAction)
{
    // Lives outside the inner block because the manager's destructor writes to it through the
    // listener and the actions.
    std::vector<std::string> journal;
    struct Listener : TFunctor
    {
        explicit Listener(std::vector<std::string>* j) : journal(j) {}
        ~Listener() override { journal->push_back("delete listener"); }
        uint32_t operator()(void*, void*) override { return 0; }
        uint32_t Call(void*, void*) override { return 0; }
        std::vector<std::string>* journal;
    };
    {
        UndoManager manager;
        manager.listener = new Listener(&journal);
        manager.AddAction(new JournalAction(&journal, "A"), false);
        manager.AddAction(new JournalAction(&journal, "B"), false);
    }
    // The listener goes first, so it cannot be called while the actions are being deleted.
    EXPECT_EQ(journal, (Journal{"delete listener", "delete A", "delete B"}));
}

TEST(UndoAction, TheBaseNamesItselfAndReportsItsSizeField)
{
    std::vector<std::string> journal;
    struct Plain : cUndoAction
    {
        void Redo() override {}
        void Undo() override {}
    } plain;
    plain.size = 24;
    EXPECT_STREQ(plain.GetName(), "Unnamed Action");
    EXPECT_EQ(plain.GetSize(), 24);
}

TEST(DeleteOwnedPointers, DeletesEveryObjectAndNullsItsSlot)
{
    std::vector<std::string> journal;
    std::vector<cUndoAction*> owned{new JournalAction(&journal, "A"), nullptr, new JournalAction(&journal, "B")};
    DeleteOwnedPointers(owned);
    EXPECT_EQ(journal, (Journal{"delete A", "delete B"}));
    // Null slots are passed over, and the vector keeps its length of three; a caller who wants it
    // empty has to clear it.
    EXPECT_EQ(owned, (std::vector<cUndoAction*>{nullptr, nullptr, nullptr}));
}

} // namespace
