// The editor's path switches on a real editor window in this process: WM_SETREELPATH
// writes the current reel first and starts the new one empty, WM_SETMOVIEPATH reloads the
// library from the new directory alone and sets the page buttons from its size.
#include "media_fixture.h"

#include <scrnsave.h>

#include <unistd.h>

#include <cstring>
#include <fstream>

#include "classlib/winapp.h"
#include "controls/DibToggleButton.h"
#include "editor/EditorWnd.h"
#include "editor/ReelSaving.h"
#include "framework/ScreenSaverApp.h"
#include "host/host.h"
#include "kernel/drives.h"
#include "kernel/resources.h"
#include "reels/Movie.h"
#include "resources/editor.h"
#include "user/dialog/dialog.h"

// The module's identity that the screen-saver library reads; the library's entry does
// not run here.
const SCRNSAVE_MODULE ScreenSaverModule = {"VANTLE", "SCRNSAVE :Vantle", nullptr, 0, nullptr};

namespace media_test {

namespace {

const char kSection[] = "Screen Saver.Vantle";
const char kFile[] = "control.ini";

std::string Setting(const char* key) {
    char buf[260] = {};
    GetPrivateProfileString(kSection, key, "<none>", buf, sizeof buf, kFile);
    return buf;
}

// The clips of a reel-format file, read back with the program's own reader.
std::vector<std::string> ReelPaths(LPCSTR lpszPath) {
    std::vector<std::string> out;
    CFile file;
    if (!file.Open(lpszPath, CFile::modeRead))
        return {"<missing>"};
    CMovieList* pList = ReadClipList(&file);
    for (POSITION pos = pList->GetHeadPosition(); pos;)
        out.push_back(static_cast<CMovie*>(pList->GetNext(pos))->m_lpszPath);
    delete pList;
    return out;
}

} // namespace

class EditorPathTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        dialog::register_classes();
        ASSERT_TRUE(AfxWinInit(kernel::module_instance(), 0, "", SW_SHOW));
        // What start-up loads into the screen-saver library's buffers.
        std::strcpy(szName, "Vantle Screen Saver");
        std::strcpy(szAppName, kSection);
        std::strcpy(szIsPassword, "PWProtected");
        std::strcpy(szIniFile, kFile);
        LoadErrorMessages();
        RegisterGroup3d(kernel::module_instance());
        WritePrivateProfileString(kSection, nullptr, nullptr, kFile);
        Folder("CLIPS", 2);
        Folder("MORE", 9);
        WritePrivateProfileString(kSection, "MoviePath", "C:\\CLIPS", kFile);
        WritePrivateProfileString(kSection, "CDROMPath", "C:\\MORE", kFile);
        WritePrivateProfileString(kSection, "ReelPath", "C:\\REEL.LST", kFile);
        editor_ = new CEditorWnd;
        ASSERT_TRUE(editor_->Create(MAKEINTRESOURCE(2003)));
    }
    void TearDown() override {
        if (editor_->GetSafeHwnd())
            editor_->DestroyWindow();
        delete editor_;
        MediaTest::TearDown();
        AfxWinTerm();
    }
    // A folder of drive C: with copies of one clip, A.AVI, B.AVI, ...
    void Folder(const std::string& name, int count) {
        const std::filesystem::path dir = data_ / "c" / name;
        std::filesystem::create_directories(dir);
        for (int i = 0; i < count; ++i)
            std::filesystem::copy_file(clips_dir() / "RED.AVI",
                                       dir / (std::string(1, static_cast<char>('A' + i)) + ".AVI"));
    }
    LRESULT Send(UINT message, LPCSTR lpszPath) {
        return editor_->SendMessage(message, 0, reinterpret_cast<LPARAM>(lpszPath));
    }
    // The message boxes traced in this process.
    static std::vector<std::string> MessageBoxLines() {
        std::ifstream in(std::filesystem::temp_directory_path() /
                         ("vantle-media-trace-" + std::to_string(::getpid()) + ".jsonl"));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            if (line.find("\"ev\":\"msgbox\"") != std::string::npos)
                out.push_back(line);
        return out;
    }
    void Command(UINT nID) { editor_->SendMessage(WM_COMMAND, nID, MAKELONG(0, 1)); }

    CEditorWnd* editor_ = nullptr;
};

TEST_F(EditorPathTest, ReelSwitchWritesTheOldReelAndStartsAnEmptyOne) {
    // Both directories make the library at first: 9 clips, more than a page (A and B of
    // C:\MORE have the names C:\CLIPS lists, and each name shows once).
    EXPECT_EQ(editor_->m_wndLibrary.GetCount(), 9);
    Command(IDC_INSERT);
    ASSERT_EQ(editor_->m_wndReel.GetCount(), 1);
    const std::string first = editor_->m_wndReel.GetClipAt(0)->m_lpszPath;

    EXPECT_EQ(Send(WM_SETREELPATH, "C:\\OTHER.LST"), 0);
    EXPECT_EQ(ReelPaths("C:\\REEL.LST"), std::vector<std::string>{first});
    EXPECT_EQ(Setting("ReelPath"), "C:\\OTHER.LST");
    EXPECT_EQ(editor_->m_wndReel.GetCount(), 0);
    EXPECT_EQ(editor_->m_wndReel.m_nSel, -1);
    // The new file comes with OK.
    EXPECT_EQ(ReelPaths("C:\\OTHER.LST"), std::vector<std::string>{"<missing>"});
    Command(IDC_INSERT);
    Command(IDOK);
    EXPECT_EQ(ReelPaths("C:\\OTHER.LST").size(), 1u);
    EXPECT_EQ(ReelPaths("C:\\REEL.LST"), std::vector<std::string>{first});

    // Back to the first reel: its clip comes back, selected.
    Send(WM_SETREELPATH, "C:\\REEL.LST");
    EXPECT_EQ(editor_->m_wndReel.GetCount(), 1);
    EXPECT_EQ(editor_->m_wndReel.m_nSel, 0);
}

TEST_F(EditorPathTest, MovieDirectorySwitchListsOnlyTheNewDirectory) {
    EXPECT_TRUE(editor_->m_btnPageNext.IsWindowEnabled());
    Send(WM_SETMOVIEPATH, "C:\\CLIPS");
    EXPECT_EQ(Setting("MoviePath"), "C:\\CLIPS");
    EXPECT_EQ(Setting("CDROMPath"), "");
    EXPECT_EQ(editor_->m_wndLibrary.GetCount(), 2);
    EXPECT_EQ(editor_->m_wndLibrary.m_nSel, 0);
    // Two clips fit on one page of 2 x 4.
    EXPECT_FALSE(editor_->m_btnPageNext.IsWindowEnabled());
    EXPECT_FALSE(editor_->m_btnPagePrev.IsWindowEnabled());

    Send(WM_SETMOVIEPATH, "C:\\MORE");
    EXPECT_EQ(editor_->m_wndLibrary.GetCount(), 9);
    EXPECT_TRUE(editor_->m_btnPageNext.IsWindowEnabled());

    Send(WM_SETMOVIEPATH, "C:\\NOWHERE");
    EXPECT_EQ(editor_->m_wndLibrary.GetCount(), 0);
    EXPECT_EQ(editor_->m_wndLibrary.m_nSel, -1);
    EXPECT_FALSE(editor_->m_btnPageNext.IsWindowEnabled());
}

TEST_F(EditorPathTest, ReelThatCannotBeWrittenIsReportedAndTheSwitchGoesOn) {
    Command(IDC_INSERT);
    // A path on a drive that does not exist cannot be created. Enter, queued now,
    // answers the message box.
    WritePrivateProfileString(kSection, "ReelPath", "Q:\\REEL.LST", kFile);
    for (host::InputKind kind : {host::InputKind::KeyDown, host::InputKind::KeyUp}) {
        host::InputEvent ev;
        ev.kind = kind;
        ev.time = host::now_ms();
        ev.vk = VK_RETURN;
        ev.ch = kind == host::InputKind::KeyDown ? '\r' : 0;
        host::inject_input(ev);
    }
    Send(WM_SETREELPATH, "C:\\NEW.LST");
    const std::vector<std::string> boxes = MessageBoxLines();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\"text\":\"Error: Can't open movie file to save.\""),
              std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find("\"caption\":\"Vantle Screen Saver\""), std::string::npos);
    EXPECT_EQ(Setting("ReelPath"), "C:\\NEW.LST");
    EXPECT_EQ(editor_->m_wndReel.GetCount(), 0);
}

TEST_F(EditorPathTest, DeletingAReelEntryErasesNoClipTheProgramDidNotCopy) {
    // D: is a CD-ROM holding A.AVI and its picture, the clip the user's reel came from;
    // C:\CLIPS\A.AVI is a clip the user put there.
    const std::filesystem::path disc = data_ / "disc" / "CLIPS";
    std::filesystem::create_directories(disc);
    for (const char* name : {"A.AVI", "A.BMP"})
        std::filesystem::copy_file(data_ / "c" / "CLIPS" / "A.AVI", disc / name);
    ASSERT_TRUE(kernel::mount('D', (data_ / "disc").string(), kernel::DriveType::Cdrom));
    for (const char* dir : {"D:\\CLIPS", "C:\\CLIPS"}) {
        Send(WM_SETMOVIEPATH, dir);
        ASSERT_EQ(editor_->m_wndLibrary.m_nSel, 0) << dir;
        Command(IDC_INSERT);
        ASSERT_EQ(editor_->m_wndReel.GetCount(), 1) << dir;
        Command(IDC_DELETE);
        EXPECT_EQ(editor_->m_wndReel.GetCount(), 0) << dir;
    }
    Command(IDOK);
    EXPECT_EQ(ReelPaths("C:\\REEL.LST"), std::vector<std::string>{});
    for (const std::filesystem::path& file :
         {disc / "A.AVI", disc / "A.BMP", data_ / "c" / "CLIPS" / "A.AVI"})
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

} // namespace media_test
