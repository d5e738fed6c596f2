// Reel tests: the platform fixture plus the program's settings and devices.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "../classcore/platform_fixture.h"
#include "reels/Movie.h"

// Prepares a booted platform where avi and mpg have MCI devices, then lets tests plant settings
// and reel files for the code under test. Results come back as plain strings, read from
// control.ini or from a clip list in list order, so they compare directly.
class ReelsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Only the devices a test names.
        WriteProfileString("mci extensions", nullptr, nullptr);
        WriteProfileString("mci extensions", "avi", "avivideo");
        WriteProfileString("mci extensions", "mpg", "ReelMagic");
    }

    static void set(LPCSTR key, LPCSTR value) {
        WritePrivateProfileString("Screen Saver.Vantle", key, value, "control.ini");
    }
    static std::string get(LPCSTR key) {
        char buf[300];
        // The default tells a missing key, "(none)", from one stored empty; values over 299
        // characters are cut.
        GetPrivateProfileString("Screen Saver.Vantle", key, "(none)", buf, sizeof buf,
                                "control.ini");
        return buf;
    }

    static std::vector<std::string> paths_of(const CMovieList* list) {
        std::vector<std::string> out;
        for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
            const CMovie* m = static_cast<const CMovie*>(list->GetNext(pos));
            // A std::string can't be built from a null pointer, so a clip without a path gets a
            // marker.
            out.push_back(m->m_lpszPath ? m->m_lpszPath : "(null)");
        }
        return out;
    }

    // Writes a reel-format file at a DOS path holding clips with these paths.
    static void write_reel(LPCSTR dos_path, const std::vector<std::string>& paths) {
        CMovieList list;
        for (const std::string& p : paths) {
            list.AddTail(new CMovie(p.c_str()));
        }
        CFile file;
        // A failed open returns from this helper only; the calling test carries on without the
        // reel.
        ASSERT_TRUE(file.Open(dos_path, CFile::modeCreate | CFile::modeWrite));
        WriteClipList(&file, &list);
        file.Close();
    }
};
