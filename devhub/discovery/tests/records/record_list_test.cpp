// The record lists: newest first, the current-record cursor and the indexed
// look-ups that must agree with it after removals.
#include <gtest/gtest.h>

#include "devhub/discovery/device_lists.h"

namespace {

// Collects IDs in the order ForEach visits them, head first.
std::vector<LONG> Order(const CFullDeviceList& list) {
    std::vector<LONG> ids;
    list.ForEach([&](const FullLUIDListMember& r) { ids.push_back(r.lDeviceId); });
    return ids;
}

// InsertNew takes an ID and a device instance, puts the record at the head and makes it the
// current one.
TEST(RecordListTest, NewRecordsGoToTheHeadAndBecomeCurrent) {
    CFullDeviceList list;
    list.InsertNew(1, 100);
    FullLUIDListMember* pSecond = list.InsertNew(2, 200);
    EXPECT_EQ(list.Current(), pSecond);
    EXPECT_EQ(Order(list), (std::vector<LONG>{2, 1}));
}

// Both records share device instance 100, so the look-up returns the one nearer the head, ID 2.
// After record 2 is removed, the same look-up falls back to record 1.
TEST(RecordListTest, DeviceInstanceLookUpFindsTheMostRecentRecord) {
    CFullDeviceList list;
    list.InsertNew(1, 100);
    list.InsertNew(2, 100);
    EXPECT_EQ(list.FindByDevInst(100)->lDeviceId, 2);
    // FindById is called only to move the cursor onto record 2, so that RemoveCurrent deletes that
    // one.
    list.FindById(2);
    list.RemoveCurrent();
    EXPECT_EQ(list.FindByDevInst(100)->lDeviceId, 1);
    EXPECT_EQ(list.FindById(2), nullptr);
}

// The list runs 3, 2, 1 from the head. Removing 2 makes 1, the next one toward the tail, current.
// Removing 1, the tail, leaves no current record, and a further RemoveCurrent returns false and
// removes nothing.
TEST(RecordListTest, RemovingTheCurrentRecordMakesTheNextOneCurrent) {
    CFullDeviceList list;
    for (LONG i = 1; i <= 3; ++i) list.InsertNew(i, static_cast<DEVINST>(i));
    list.FindById(2);
    EXPECT_TRUE(list.RemoveCurrent());
    EXPECT_EQ(list.Current()->lDeviceId, 1);
    EXPECT_TRUE(list.RemoveCurrent());
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_FALSE(list.RemoveCurrent());
    EXPECT_EQ(Order(list), std::vector<LONG>{3});
}

// Matching ignores case but must cover the whole path: a shorter prefix of the stored path finds
// nothing.
TEST(RecordListTest, PathLookUpIgnoresCase) {
    CFullDeviceList list;
    FullLUIDListMember* pRecord = list.InsertNew(1, 100);
    const std::u16string path = u"\\\\?\\usb#vid_2f7a&pid_0b21";
    std::copy(path.begin(), path.end(), pRecord->szDevicePath);
    EXPECT_EQ(list.FindByPath(u"\\\\?\\USB#VID_2F7A&PID_0B21"), pRecord);
    EXPECT_EQ(list.FindByPath(u"\\\\?\\usb#vid_2f7a"), nullptr);
}

}  // namespace
