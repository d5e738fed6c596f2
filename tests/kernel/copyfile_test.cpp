// Files copied into a folder: unnamed until whole, then given only a name nothing answers
// to, or swapped only with the very file they are to replace.
#include "kernel_fixture.h"

#include "kernel/copyfile.h"
#include "win/kernel.h"

#include <algorithm>
#include <vector>

namespace {

// Walks a copied file through its life on the C: drive of the fixture: created unnamed, written
// and synced for a stamp, then published under a free name, swapped with a stamped file, or
// discarded. The tests judge each step by the folder's listing, the bytes read back and the number
// of open descriptors. A refused publish or swap leaves the handle usable, so the same one is
// tried again until a call answers Done. The listing is sorted because a directory iterator
// promises no order.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The process's open descriptors.
size_t Descriptors() {
    size_t n = 0;
    // The iterator's own descriptor is counted too. It is there in each count, so two counts can
    // be compared, but one alone is not exact.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// The steps before a file gets a name, leaving the open handle to the caller, who must publish,
// swap or discard it. The checks are EXPECT because an ASSERT cannot stand in a function that
// returns a value.
HFILE Unnamed(const std::string& bytes, kernel::FileStamp* stamp) {
    const HFILE hf = kernel::create_unnamed("C:\\MOVIES\\NEW.AVI");
    EXPECT_NE(hf, HFILE_ERROR);
    EXPECT_EQ(_lwrite(hf, bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
    EXPECT_TRUE(kernel::sync_unnamed(hf, stamp));
    return hf;
}

} // namespace

using CopyFileTest = KernelTest;

TEST_F(CopyFileTest, ANewFileTakesOnlyAFreeNameAndSwapsOnlyWithTheStampedFile) {
    boot();
    write(c("MOVIES/surfing in hawaii.avi"), "the user's");
    kernel::FileStamp stamp;
    const HFILE hf = Unnamed("a copy", &stamp);
    // "a copy" is six bytes, and the listing below still shows only the user's file.
    EXPECT_EQ(stamp.size, 6);
    EXPECT_EQ(Names(c("MOVIES")), std::vector<std::string>{"surfing in hawaii.avi"});

    // Its alias, its name in another case, its very name: each answers, nothing changes.
    for (const char* taken : {"C:\\MOVIES\\SURFIN~1.AVI", "C:\\MOVIES\\SURFING IN HAWAII.AVI",
                              "C:\\MOVIES\\surfing in hawaii.avi"}) {
        // One handle meets all three refusals and is published further down, so Taken must neither
        // close nor spoil it.
        EXPECT_EQ(kernel::publish_unnamed(hf, taken), kernel::Publish::Taken) << taken;
    }
    // A stamp that is not the file's: no swap.
    kernel::FileStamp user = *kernel::file_stamp("C:\\MOVIES\\SURFIN~1.AVI");
    EXPECT_EQ(user.name, "surfing in hawaii.avi");
    // Name and size still match; one nanosecond in the time alone must be enough to refuse the
    // swap.
    user.mtime_ns += 1;
    EXPECT_EQ(kernel::replace_stamped(hf, "C:\\MOVIES\\SURFIN~1.AVI", user),
              kernel::Publish::Taken);
    EXPECT_EQ(read(c("MOVIES/surfing in hawaii.avi")), "the user's");
    EXPECT_EQ(kernel::publish_unnamed(hf, "C:\\MOVIES\\NEW.AVI"), kernel::Publish::Done);
    EXPECT_EQ(read(c("MOVIES/NEW.AVI")), "a copy");

    // A fresh file swaps with NEW.AVI only while NEW.AVI is as stamped.
    const kernel::FileStamp copy = *kernel::file_stamp("C:\\MOVIES\\NEW.AVI");
    const HFILE fresh = Unnamed("a fresh copy", &stamp);
    // The stamp in copy was taken at 6 bytes and this text has 19, so the two differ even if the
    // clock did not move between the writes.
    write(c("MOVIES/NEW.AVI"), "changed by the user");
    EXPECT_EQ(kernel::replace_stamped(fresh, "C:\\MOVIES\\NEW.AVI", copy), kernel::Publish::Taken);
    EXPECT_EQ(read(c("MOVIES/NEW.AVI")), "changed by the user");
    // The refused handle works once the stamp is taken anew from the file as it is now.
    EXPECT_EQ(kernel::replace_stamped(fresh, "C:\\MOVIES\\NEW.AVI",
                                      *kernel::file_stamp("C:\\MOVIES\\NEW.AVI")),
              kernel::Publish::Done);
    EXPECT_EQ(read(c("MOVIES/NEW.AVI")), "a fresh copy");

    // One discarded leaves nothing.
    kernel::discard_unnamed(Unnamed("dropped", &stamp));
    EXPECT_EQ(Names(c("MOVIES")), (std::vector<std::string>{"NEW.AVI", "surfing in hawaii.avi"}));
    // The alias still belongs to the user's file after the refused swap and the files made beside
    // it.
    EXPECT_EQ(kernel::short_dos_path("C:\\MOVIES\\surfing in hawaii.avi"),
              "C:\\MOVIES\\SURFIN~1.AVI");
}

TEST_F(CopyFileTest, CopiesLeaveNoDescriptorOpen) {
    boot();
    write(c("MOVIES/surfing in hawaii.avi"), "the user's");
    kernel::FileStamp stamp;
    // One copy is made before the count, so that a descriptor opened once and kept from then on is
    // not taken for a leak.
    ASSERT_EQ(kernel::publish_unnamed(Unnamed("first", &stamp), "C:\\MOVIES\\FIRST.AVI"),
              kernel::Publish::Done);
    const size_t before = Descriptors();
    for (const char* name : {"C:\\MOVIES\\A.AVI", "C:\\MOVIES\\B.AVI", "C:\\MOVIES\\C.AVI"})
        EXPECT_EQ(kernel::publish_unnamed(Unnamed("a copy", &stamp), name), kernel::Publish::Done);
    EXPECT_EQ(kernel::replace_stamped(Unnamed("again", &stamp), "C:\\MOVIES\\A.AVI",
                                      *kernel::file_stamp("C:\\MOVIES\\A.AVI")),
              kernel::Publish::Done);
    kernel::discard_unnamed(Unnamed("dropped", &stamp));
    // Three publishes, one swap and one discard lie between the counts, so each way of ending a
    // handle has to close it.
    EXPECT_EQ(Descriptors(), before);
    EXPECT_EQ(read(c("MOVIES/A.AVI")), "again");
}
