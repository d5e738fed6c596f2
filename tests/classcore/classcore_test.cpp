// The class library core: lists, strings, files and the archive's tags and errors.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "classlib/archive.h"
#include "classlib/coblist.h"
#include "classlib/cstring.h"
#include "classlib/file.h"
#include "platform_fixture.h"

// Serialisable test classes (outside the anonymous namespace: their archive operators
// have external linkage).
class CThing : public CObject {
    DECLARE_SERIAL(CThing)
public:
    // Loading first makes an empty object and then lets Serialize fill it, so a serialisable class
    // needs a constructor that takes no arguments.
    CThing() = default;
    explicit CThing(WORD w) : m_w(w) {}
    // The body of a stored CThing is just this WORD, so an object holding 7 ends in the bytes 07
    // 00. The byte strings expected further down depend on that, and on the class name and schema
    // number.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar << m_w;
        } else {
            ar >> m_w;
        }
    }
    WORD m_w = 0;
};
// The last argument is the schema number, written after the new-class tag; here it gives the two
// zero bytes in the expected data.
IMPLEMENT_SERIAL(CThing, CObject, 0)

class CVersioned : public CObject {
    DECLARE_SERIAL(CVersioned)
};
// The class adds no Serialize of its own, so its stored form is the class header with schema 2 and
// no body.
IMPLEMENT_SERIAL(CVersioned, CObject, 2)

class CNotSerial : public CObject {
    DECLARE_DYNAMIC(CNotSerial)
};
IMPLEMENT_DYNAMIC(CNotSerial, CObject)

// ---- CObList ---------------------------------------------------------------------------

TEST(CObList, KeepsOrderThroughEveryInsertionAndRemoval) {
    // The items live on the stack, so the list must hold plain pointers and leave deleting to its
    // user.
    CThing a(1), b(2), c(3), d(4), e(5);
    CObList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    list.AddTail(&b);
    list.AddHead(&a);
    // This position is kept for most of the test: it has to go on naming the same element while
    // neighbours are inserted and removed around it.
    const POSITION pd = list.AddTail(&d);
    list.InsertBefore(pd, &c);
    list.InsertAfter(pd, &e);
    ASSERT_EQ(list.GetCount(), 5);

    auto order = [&] {
        std::vector<WORD> v;
        // GetNext returns the element at pos and then moves pos on, leaving it null after the last
        // element, which ends the loop.
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
            v.push_back(static_cast<CThing*>(list.GetNext(pos))->m_w);
        }
        return v;
    };
    EXPECT_EQ(order(), (std::vector<WORD>{1, 2, 3, 4, 5}));

    std::vector<WORD> backwards;
    // Walking from the tail checks the backward links, which a faulty insertion could break while
    // the forward order still looks right.
    for (POSITION pos = list.GetTailPosition(); pos != nullptr;) {
        backwards.push_back(static_cast<CThing*>(list.GetPrev(pos))->m_w);
    }
    EXPECT_EQ(backwards, (std::vector<WORD>{5, 4, 3, 2, 1}));

    EXPECT_EQ(list.FindIndex(3), pd);
    EXPECT_EQ(list.FindIndex(5), nullptr);
    // An index outside the list, on either side, gives null instead of an error.
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_EQ(list.Find(&d), pd);
    // A search with a start position begins after that position, so d is not found from its own
    // place.
    EXPECT_EQ(list.Find(&d, pd), nullptr);

    // Indices stay right after changes that move them (FindIndex remembers its last find).
    EXPECT_EQ(list.FindIndex(4), list.GetTailPosition());
    list.RemoveHead();
    // Without a, the list is 2, 3, 4, 5, so d has moved from index 3 to index 2. A remembered find
    // that was not adjusted would give e here.
    EXPECT_EQ(list.FindIndex(2), pd);
    list.AddHead(&a);
    EXPECT_EQ(list.FindIndex(3), pd);
    EXPECT_EQ(list.FindIndex(1), list.Find(&b));

    // Taking out d leaves 1, 2, 3, 5; the removals at both ends then leave 2, 3.
    list.RemoveAt(pd);
    EXPECT_EQ(list.RemoveHead(), &a);
    EXPECT_EQ(list.RemoveTail(), &e);
    EXPECT_EQ(order(), (std::vector<WORD>{2, 3}));
    // SetAt swaps the pointer held in the head element and leaves the links alone, so b gives way
    // to d and c stays the tail.
    list.SetAt(list.GetHeadPosition(), &d);
    EXPECT_EQ(list.GetHead(), &d);
    EXPECT_EQ(list.GetTail(), &c);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetTailPosition(), nullptr);
}

// ---- CString ---------------------------------------------------------------------------

TEST(CString, ClassicOperations) {
    CString s("Surf.Avi");
    EXPECT_EQ(s.GetLength(), 8);
    EXPECT_EQ(s.Left(4), "Surf");
    EXPECT_EQ(s.Mid(5), "Avi");
    EXPECT_EQ(s.Mid(2, 3), "rf.");
    EXPECT_EQ(s.Right(3), "Avi");
    // A count beyond the length is cut to the whole string.
    EXPECT_EQ(s.Right(99), s);
    EXPECT_EQ(s.Find('.'), 4);
    EXPECT_EQ(s.Find("Avi"), 5);
    EXPECT_EQ(s.Find('x'), -1);
    s.MakeUpper();
    EXPECT_EQ(s, "SURF.AVI");
    // The letters are Windows-1252 codes above 0x7F. 0xFF is the telling one: its capital is 0x9F,
    // not the code 0x20 lower as for 0xE9 and 0xC9.
    CString accented("\xE9t\xE9 \xFF");
    accented.MakeUpper();
    EXPECT_EQ(accented, "\xC9T\xC9 \x9F");
    accented.MakeLower();
    EXPECT_EQ(accented, "\xE9t\xE9 \xFF");
    EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
    EXPECT_TRUE(CString("a") < CString("b"));

    CString t = CString("C:\\") + "MOVIES" + '\\';
    t += "A.AVI";
    EXPECT_STREQ(static_cast<LPCSTR>(t), "C:\\MOVIES\\A.AVI");

    // Text written straight into the buffer does not update the stored length; ReleaseBuffer finds
    // it again from the terminating zero, here 5. The pointer must not be used after that.
    LPSTR p = t.GetBuffer(300);
    std::strcpy(p, "short");
    t.ReleaseBuffer();
    EXPECT_EQ(t.GetLength(), 5);
    t.SetAt(0, 'S');
    EXPECT_EQ(t.GetAt(0), 'S');
    t.Format("%d-%s", 42, "x");
    EXPECT_EQ(t, "42-x");
    t.Empty();
    EXPECT_TRUE(t.IsEmpty());
}

// ---- CFile and CArchive ----------------------------------------------------------------

class ArchiveTest : public PlatformTest {
protected:
    // Stores with `write`, then returns the bytes of the file.
    template <typename F> std::string store(F write, int nBufSize = 512) {
        CFile file;
        EXPECT_TRUE(file.Open("C:\\TEST.BIN", CFile::modeCreate | CFile::modeWrite));
        {
            // The archive buffers its output, so it is closed, and goes out of scope, while the
            // file is still open; closing the file first would lose the bytes not yet flushed.
            CArchive ar(&file, CArchive::store, nBufSize);
            write(ar);
            ar.Close();
        }
        file.Close();
        return read(c("TEST.BIN"));
    }
    // Loads `data` with `reader`; returns the archive cause thrown, or none.
    template <typename F> int load(const std::string& data, F reader) {
        write(c("TEST.BIN"), data);
        CFile file;
        EXPECT_TRUE(file.Open("C:\\TEST.BIN", CFile::modeRead));
        // The small buffer makes longer data need several refills.
        CArchive ar(&file, CArchive::load, 128);
        try {
            reader(ar);
        } catch (const CArchiveException& e) {
            return e.m_cause;
        }
        return CArchiveException::none;
    }
};

TEST_F(ArchiveTest, NumbersAreLittleEndianAcrossBufferBoundaries) {
    const std::string data = store(
        [](CArchive& ar) {
            // A record takes 1 + 2 + 4 + 4 + 2 = 13 bytes, which does not divide the 128-byte
            // buffer. Byte 256, for example, is offset 9 of the twentieth record, inside the LONG
            // at offsets 7 to 10, so values get split between buffers.
            for (int i = 0; i < 100; ++i) {
                ar << static_cast<BYTE>(0xAB) << static_cast<WORD>(0x1234)
                   << static_cast<DWORD>(0xA1B2C3D4) << static_cast<LONG>(-2)
                   << static_cast<SHORT>(-3);
            }
        },
        128);
    ASSERT_EQ(data.size(), 100u * 13);
    EXPECT_EQ(data.substr(0, 13), bytes({0xAB, 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xFE, 0xFF, 0xFF,
                                         0xFF, 0xFD, 0xFF}));
    const int cause = load(data, [](CArchive& ar) {
        for (int i = 0; i < 100; ++i) {
            BYTE by;
            WORD w;
            DWORD dw;
            LONG l;
            SHORT n;
            ar >> by >> w >> dw >> l >> n;
            // A failed ASSERT leaves only this lambda. The read past the end is then skipped, load
            // returns none, and the check of the cause fails too.
            ASSERT_EQ(by, 0xAB);
            ASSERT_EQ(w, 0x1234);
            ASSERT_EQ(dw, 0xA1B2C3D4u);
            ASSERT_EQ(l, -2);
            ASSERT_EQ(n, -3);
        }
        // One byte more than was stored: the endOfFile it raises shows that the loop used up
        // exactly the 1300 bytes.
        BYTE extra;
        ar >> extra;
    });
    EXPECT_EQ(cause, CArchiveException::endOfFile);
}

TEST_F(ArchiveTest, ObjectTagsFollowTheNumbering) {
    CThing a(7), b(8);
    const std::string data = store([&](CArchive& ar) {
        // The casts select the operator for object pointers, which writes tags; the null pointer
        // needs one to have a type at all.
        ar << static_cast<const CObject*>(&a) << static_cast<const CObject*>(&b)
           << static_cast<const CObject*>(&a) << static_cast<const CObject*>(nullptr);
    });
    // Class CThing is 1, a is 2, b is 3; a again is a reference; null is 0.
    EXPECT_EQ(data, bytes({0xFF, 0xFF, 0, 0, 6, 0}) + "CThing" + bytes({7, 0}) +
                        bytes({0x01, 0x80, 8, 0}) + bytes({0x02, 0x00}) + bytes({0, 0}));

    std::vector<CObject*> read;
    EXPECT_EQ(load(data,
                   [&](CArchive& ar) {
                       for (int i = 0; i < 4; ++i) {
                           CObject* p = nullptr;
                           ar >> p;
                           read.push_back(p);
                       }
                   }),
              CArchiveException::none);
    ASSERT_EQ(read.size(), 4u);
    ASSERT_NE(read[0], nullptr);
    EXPECT_TRUE(read[0]->IsKindOf(RUNTIME_CLASS(CThing)));
    EXPECT_EQ(static_cast<CThing*>(read[0])->m_w, 7);
    EXPECT_EQ(static_cast<CThing*>(read[1])->m_w, 8);
    // Both reads give the same pointer, so the object is deleted once, through read[0].
    EXPECT_EQ(read[2], read[0]);
    EXPECT_EQ(read[3], nullptr);
    delete read[0];
    delete read[1];
}

TEST_F(ArchiveTest, ReadingFailsWithTheRightCause) {
    // After this valid object, number 1 is the class and number 2 the object; the cases that
    // append a tag use these numbers in the wrong role.
    const std::string thing = bytes({0xFF, 0xFF, 0, 0, 6, 0}) + "CThing" + bytes({7, 0});
    struct Case {
        const char* what;
        std::string data;
        int cause;
    };
    const Case cases[] = {
        {"unknown class name", bytes({0xFF, 0xFF, 0, 0, 6, 0}) + "CThinG" + bytes({7, 0}),
         CArchiveException::badClass},
        {"name of 64 bytes", bytes({0xFF, 0xFF, 0, 0, 64, 0}) + std::string(64, 'A'),
         CArchiveException::badClass},
        {"schema mismatch", bytes({0xFF, 0xFF, 1, 0, 6, 0}) + "CThing" + bytes({7, 0}),
         CArchiveException::badSchema},
        {"class reference to nothing", bytes({0x05, 0x80}), CArchiveException::badIndex},
        {"object reference to nothing", bytes({0x02, 0x00}), CArchiveException::badIndex},
        {"object reference to a class", thing + bytes({0x01, 0x00}), CArchiveException::badIndex},
        {"class reference to an object", thing + bytes({0x02, 0x80}), CArchiveException::badIndex},
        {"ends inside the name", bytes({0xFF, 0xFF, 0, 0, 6, 0}) + "CTh",
         CArchiveException::endOfFile},
        {"ends inside the object", bytes({0xFF, 0xFF, 0, 0, 6, 0}) + "CThing" + bytes({7}),
         CArchiveException::endOfFile},
        {"class of another kind", bytes({0xFF, 0xFF, 2, 0, 10, 0}) + "CVersioned",
         CArchiveException::badClass},
    };
    for (const Case& t : cases) {
        const int cause = load(t.data, [](CArchive& ar) {
            // Where a bad tag follows a valid object, the second read is the one that fails; in
            // the other cases the first read throws and ends the loop.
            for (int i = 0; i < 2; ++i) {
                // Passing the wanted class makes the read reject a CVersioned, although its name
                // and schema are right.
                delete ar.ReadObject(RUNTIME_CLASS(CThing));
            }
        });
        EXPECT_EQ(cause, t.cause) << t.what;
    }
}

TEST_F(ArchiveTest, SchemaAndClassNamesMatchExactly) {
    CVersioned v;
    const std::string data = store([&](CArchive& ar) { ar << static_cast<const CObject*>(&v); });
    EXPECT_EQ(data, bytes({0xFF, 0xFF, 2, 0, 10, 0}) + "CVersioned");
    CObject* p = nullptr;
    EXPECT_EQ(load(data, [&](CArchive& ar) { ar >> p; }), CArchiveException::none);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CVersioned)));
    EXPECT_FALSE(p->IsKindOf(RUNTIME_CLASS(CThing)));
    delete p;

    CNotSerial ns;
    EXPECT_FALSE(ns.IsSerializable());
    EXPECT_TRUE(v.IsSerializable());
    // The lookup by name covers serialisable classes only and is case-sensitive.
    EXPECT_EQ(CRuntimeClass::FromName("CNotSerial"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("cthing"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CThing"), RUNTIME_CLASS(CThing));
}

TEST_F(ArchiveTest, NumbersStopBelow0x7FFF) {
    // Class 1 plus objects 2.. : the object numbered 0x7FFD is the last one allowed.
    std::vector<CThing> things(0x7FFD);
    int cause = CArchiveException::none;
    size_t written = 0;
    store([&](CArchive& ar) {
        // The exception is caught inside the lambda so that store can still close the archive and
        // the file.
        try {
            for (CThing& t : things) {
                ar.WriteObject(&t);
                ++written;
            }
        } catch (const CArchiveException& e) {
            cause = e.m_cause;
        }
    });
    EXPECT_EQ(cause, CArchiveException::badIndex);
    EXPECT_EQ(written, 0x7FFDu - 1);
}

TEST_F(ArchiveTest, StringsUseTheirLengthForms) {
    const std::string s254(254, 'x'), s255(255, 'y');
    const std::string data = store([&](CArchive& ar) {
        ar << CString(s254.c_str()) << CString(s255.c_str());
        // Only the length is written, so the longest form is tested without 74565 characters of
        // text.
        WriteStringLength(ar, 0x12345);
    });
    EXPECT_EQ(data.substr(0, 1), bytes({254}));
    // A length of 255 no longer fits the one-byte form, as 0xFF marks a longer one: a WORD
    // follows. The offset is 1 length byte plus 254 characters.
    EXPECT_EQ(data.substr(255, 3), bytes({0xFF, 0xFF, 0x00}));
    // The second string ends at 255 + 3 + 255 = 513. There 0xFF and then 0xFFFF announce a DWORD
    // length.
    EXPECT_EQ(data.substr(513), bytes({0xFF, 0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00}));
    CString a, b;
    DWORD n = 0;
    EXPECT_EQ(load(data,
                   [&](CArchive& ar) {
                       ar >> a >> b;
                       n = ReadStringLength(ar);
                   }),
              CArchiveException::none);
    EXPECT_EQ(std::string(a), s254);
    EXPECT_EQ(std::string(b), s255);
    EXPECT_EQ(n, 0x12345u);
}

TEST_F(ArchiveTest, FileErrorsCarryTheirCause) {
    CFile file;
    CFileException e;
    // Open reports failure by its result and fills in the exception object passed to it, whereas
    // the constructor below throws.
    EXPECT_FALSE(file.Open("C:\\NOWHERE\\X.BIN", CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::badPath);
    EXPECT_FALSE(file.Open("C:\\MISSING.BIN", CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    try {
        CFile thrown("C:\\MISSING.BIN", CFile::modeRead);
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& ex) {
        EXPECT_EQ(ex.m_cause, CFileException::fileNotFound);
    }

    ASSERT_TRUE(file.Open("C:\\DATA.BIN", CFile::modeCreate | CFile::modeReadWrite));
    file.Write("hello world", 11);
    EXPECT_EQ(file.GetLength(), 11u);
    EXPECT_EQ(file.Seek(6, CFile::begin), 6);
    char buf[16] = {};
    // Reading at the end of the file is no error: 16 bytes are asked for and the 5 left are
    // returned. The zeroed buffer supplies the terminator for the comparison.
    EXPECT_EQ(file.Read(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(file.GetFilePath(), "C:\\DATA.BIN");
    file.Close();

    // With modeNoTruncate, modeCreate opens an existing file and keeps its contents.
    ASSERT_TRUE(
        file.Open("C:\\DATA.BIN", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    EXPECT_EQ(file.GetLength(), 11u);
    file.Close();
    ASSERT_TRUE(
        file.Open("C:\\DATA.BIN", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeRead));
    EXPECT_EQ(file.Read(buf, sizeof buf), 11);
    file.Close();
    EXPECT_EQ(read(c("DATA.BIN")), "hello world");
}

TEST_F(ArchiveTest, ReplaceModeKeepsTheOldFileUntilClose) {
    write(c("REEL.LST"), "old reel");
    // Counts the other files in the root of the drive, so a temporary file left beside the target
    // shows up.
    auto leftovers = [&] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(c())) {
            n += entry.path().filename() != "REEL.LST" && entry.is_regular_file();
        }
        return n;
    };
    const UINT mode = CFile::modeCreate | CFile::modeWrite | CFile::modeReplace;
    {
        CFile file;
        ASSERT_TRUE(file.Open("C:\\REEL.LST", mode));
        file.Write("half", 4);
        // The file is still open here: what has been written must not be visible under the real
        // name yet.
        EXPECT_EQ(read(c("REEL.LST")), "old reel");
        // Destroyed without Close: a write that failed part way.
    }
    EXPECT_EQ(read(c("REEL.LST")), "old reel");
    EXPECT_EQ(leftovers(), 0);
    {
        CFile file;
        ASSERT_TRUE(file.Open("C:\\REEL.LST", mode));
        file.Write("half", 4);
        file.Abort();
    }
    EXPECT_EQ(read(c("REEL.LST")), "old reel");
    EXPECT_EQ(leftovers(), 0);
    {
        CFile file;
        // The name differs only in case, so it must replace REEL.LST itself; a second file in
        // lower case would be counted as a leftover.
        ASSERT_TRUE(file.Open("C:\\reel.lst", mode));
        file.Write("new reel", 8);
        file.Close();
    }
    EXPECT_EQ(read(c("REEL.LST")), "new reel");
    EXPECT_EQ(leftovers(), 0);
    // A new file is created the same way.
    CFile file;
    ASSERT_TRUE(file.Open("C:\\NEW.LST", mode));
    file.Write("x", 1);
    file.Close();
    EXPECT_EQ(read(c("NEW.LST")), "x");
}
