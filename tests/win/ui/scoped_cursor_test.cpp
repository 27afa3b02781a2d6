// The thread's cursor inside and after ScopedCursor, in this process.
#include "ui/scoped_cursor.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

// LoadCursorW with no module gives the shared system cursor, the same handle at each call, so
// handles from here compare equal to what GetCursor returns.
HCURSOR systemCursor(LPCWSTR id) { return LoadCursorW(nullptr, id); }

TEST(ScopedCursor, ShowsItsCursorAndGivesBackTheOneBefore) {
    // Two different starting cursors, so that the restore is shown to give back whatever was there
    // before rather than one fixed cursor.
    for (LPCWSTR before : {IDC_ARROW, IDC_IBEAM}) {
        SetCursor(systemCursor(before));
        {
            const ScopedCursor busy(IDC_WAIT);
            EXPECT_EQ(systemCursor(IDC_WAIT), GetCursor());
        }
        EXPECT_EQ(systemCursor(before), GetCursor());
    }
}

// The inner scope must give back the wait cursor the outer one set, not the I-beam that was there
// before both.
TEST(ScopedCursor, NestedScopesGiveBackTheirOwnBefore) {
    SetCursor(systemCursor(IDC_IBEAM));
    {
        const ScopedCursor busy(IDC_WAIT);
        {
            const ScopedCursor answering(IDC_ARROW);
            EXPECT_EQ(systemCursor(IDC_ARROW), GetCursor());
        }
        EXPECT_EQ(systemCursor(IDC_WAIT), GetCursor());
    }
    EXPECT_EQ(systemCursor(IDC_IBEAM), GetCursor());
}

// With no cursor set before, the scope's end brings the arrow, not a null cursor.
TEST(ScopedCursor, WhereThereWasNoCursorTheArrowComesBack) {
    SetCursor(nullptr);
    ASSERT_EQ(nullptr, GetCursor());
    {
        const ScopedCursor busy(IDC_WAIT);
        EXPECT_EQ(systemCursor(IDC_WAIT), GetCursor());
    }
    EXPECT_EQ(systemCursor(IDC_ARROW), GetCursor());
}

}  // namespace
}  // namespace kelvane
