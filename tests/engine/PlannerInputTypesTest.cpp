// The plain value types the planner reads: equal edits must compare equal, since equal edits change nothing.

#include "engine/UserEdits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gw
{
namespace
{

TEST (PlannerInputTypes, FreshEditsHaveTheirDefaults)
{
    const UserEdits e;
    EXPECT_TRUE (e.decisions.empty() && e.amounts.empty() && e.locks.empty() && e.protects.empty() && e.choruses.empty());
    EXPECT_FALSE (e.styleOn);
    EXPECT_EQ (e.styleSongs, 0);
    EXPECT_EQ (e.chorusLiftDb, 1.5f);
    EXPECT_TRUE (e.chorusOn);
    // The loop goes over the whole base, so an entry that starts with a stray sum or count is
    // found wherever it stands.
    for (const auto& p : e.styleBase)
        EXPECT_TRUE (p.amountSum == 0.0f && p.count == 0);
    const ChorusMarks m = e.chorusMarks();
    EXPECT_EQ (m.liftDb, 1.5f);
    EXPECT_TRUE (m.on);
    // The chorus defaults are held in both types; this ties them together, so changing the lift in
    // one alone fails here.
    EXPECT_EQ (m, ChorusMarks {});
}

// Each row makes one change to a copy of default edits, so a field left out of the comparison
// shows up as its own row. A new field that affects a plan or curve needs a row too.
TEST (PlannerInputTypes, EqualityComparesWhatChangesAPlanOrCurve)
{
    const UserEdits base;
    struct Case
    {
        const char* what;
        void (*change) (UserEdits&);
        bool equal;
    };
    const Case cases[] = {
        { "nothing", [] (UserEdits&) {}, true },
        { "style switch", [] (UserEdits& e) { e.styleOn = true; }, false },
        { "style base value", [] (UserEdits& e) { e.styleBase[3].amountSum = 0.5f; }, false },
        { "style base count", [] (UserEdits& e) { e.styleBase[5].count = 1; }, false },
        { "style songs", [] (UserEdits& e) { e.styleSongs = 2; }, false },
        { "chorus lift", [] (UserEdits& e) { e.chorusLiftDb = 2.0f; }, false },
        { "chorus switch", [] (UserEdits& e) { e.chorusOn = false; }, false },
        { "chorus range", [] (UserEdits& e) { e.choruses.push_back ({ 0, 100, false }); }, false },
        { "decision", [] (UserEdits& e) { e.decisions[5] = decisionKeep; }, false },
        { "amount", [] (UserEdits& e) { e.amounts[5] = 0.5f; }, false },
        { "lock", [] (UserEdits& e) { e.locks.push_back ({ 0, 100, false }); }, false },
        { "protect", [] (UserEdits& e) { e.protects.push_back ({ 0, 100, false }); }, false },
    };
    for (const Case& c : cases)
    {
        UserEdits changed = base;
        c.change (changed);
        EXPECT_EQ (changed == base, c.equal) << c.what;
        // Checked apart from equality, so the two operators cannot come to disagree.
        EXPECT_EQ (changed != base, ! c.equal) << c.what;
    }
}

// For locks and choruses the flag is left out of the comparison, so the first pair is equal
// although the flags differ. For Protect marks it decides whether the mark protects at all, so it
// has to count.
TEST (PlannerInputTypes, ReviewFlagCountsOnlyForProtectMarks)
{
    UserEdits a, b;
    a.locks.push_back ({ 10, 20, false });
    b.locks.push_back ({ 10, 20, true });
    a.choruses.push_back ({ 30, 40, true });
    b.choruses.push_back ({ 30, 40, false });
    EXPECT_EQ (a, b);
    a.protects.push_back ({ 50, 60, false });
    b.protects.push_back ({ 50, 60, true });
    EXPECT_NE (a, b);
}

// NaN is not equal to itself, so even an exact copy compares as different, in a plain field and as
// a map value alike. The comparison thus errs towards "changed", never towards "same".
TEST (PlannerInputTypes, NotANumberDiffersFromEverything)
{
    UserEdits a;
    a.styleBase[0].amountSum = NAN;
    const UserEdits b = a;
    EXPECT_NE (a, b);
    UserEdits c, d;
    c.amounts[1] = NAN;
    d.amounts[1] = NAN;
    EXPECT_NE (c, d);
}

} // namespace
} // namespace gw
