// The media-control interface (MCI) of this platform: commands sent to media devices by
// number with a parameter block, or as command strings, and the answers they give.
//
// The devices are those listed in the [mci] section of SYSTEM.INI; WIN.INI's
// [mci extensions] maps a file extension to the device type that plays it. The
// platform's own drivers decode with FFmpeg and draw into the windows they are given:
//   "avivideo"   any video file FFmpeg plays, drawn into a window (MCI_WINDOW) scaled to
//                the destination rectangle (MCI_PUT);
//   "ReelMagic"  an MPEG decoder board: MPEG files only, overlaid over the window it is
//                given; answers "info reelmagic version"; supports MCI_LOAD;
//   "waveaudio"  sound only, no video.
//
// Widths: parameter blocks use the 16-bit types of win/types.h. One change from the
// classic interface: the parameter block travels in a pointer-sized DWORD_PTR (a DWORD
// cannot hold a host pointer), and so does the yield procedure's data.
#pragma once

#include "win/types.h"

using DWORD_PTR = uintptr_t; // an integer wide enough for a host pointer
using MCIERROR = DWORD;
using MCIDEVICEID = UINT;

// Called while a device waits for a command sent with MCI_WAIT to finish (between the
// frames of a play); a non-zero result aborts the wait and the command returns.
using YIELDPROC = UINT (*)(MCIDEVICEID wDeviceID, DWORD_PTR dwYieldData);

// ---- Functions -------------------------------------------------------------------------

// Sends a command to an open device (or MCI_OPEN with id 0, or MCI_ALL_DEVICE_ID for
// MCI_CLOSE and MCI_STOP). dwParam1 holds the flags, dwParam2 points at the command's parameter
// block (0 when the command takes none). Returns 0 or an MCIERR_ code.
DWORD mciSendCommand(UINT wDeviceID, UINT uMessage, DWORD dwParam1, DWORD_PTR dwParam2);

// Sends a command string such as "open C:\CLIPS\SURF.AVI type avivideo alias surf",
// "play surf from 0 wait", "status surf length", "close surf" or
// "info reelmagic version". A device type named where an alias is expected is opened
// for the one command and closed after it. The answer, if any, is copied into
// lpstrReturnString (cut to uReturnLength, always terminated). hwndCallback receives
// MM_MCINOTIFY for a command with "notify".
DWORD mciSendString(LPCSTR lpstrCommand, LPSTR lpstrReturnString, UINT uReturnLength,
                    HWND hwndCallback);

// The text of an MCIERR_ code, cut to uLength. Returns FALSE for an unknown code (the
// buffer then holds an empty string).
BOOL mciGetErrorString(DWORD dwError, LPSTR lpstrBuffer, UINT uLength);

// Installs (or with a null procedure removes) the yield procedure of an open device.
BOOL mciSetYieldProc(UINT wDeviceID, YIELDPROC fpYieldProc, DWORD_PTR dwYieldData);

// This platform's own: makes the picture of a clip, a frame a few seconds in scaled to
// cx x cy with the clip's proportions kept (black bars), and writes it as the 24-bit
// .bmp lpszPicture. The work happens on a thread of the media layer; the file is written
// from the message loop (a timer) when it is ready, never over an existing file and
// never on a CD-ROM drive, and hwndNotify (when still a window) is then invalidated so
// that it draws the new picture. TRUE when the job was taken; FALSE when the clip is
// missing, the picture exists or cannot be written there, or the same picture was asked
// for before (each picture is tried once a run).
BOOL mciMakeClipPicture(LPCSTR lpszClip, LPCSTR lpszPicture, INT cx, INT cy, HWND hwndNotify);
// This platform's own: a clip's playing time in milliseconds, read from the file without
// opening a device (nothing is traced); 0 when it is unknown or the file is no clip.
DWORD mciGetClipLength(LPCSTR lpszClip);
YIELDPROC mciGetYieldProc(UINT wDeviceID, DWORD_PTR* lpdwYieldData);

// The id of the open device with this alias (or element or type name), or 0.
UINT mciGetDeviceID(LPCSTR lpstrName);

// ---- Commands --------------------------------------------------------------------------

#define MCI_OPEN 0x0803
#define MCI_CLOSE 0x0804
#define MCI_ESCAPE 0x0805
#define MCI_PLAY 0x0806
#define MCI_SEEK 0x0807
#define MCI_STOP 0x0808
#define MCI_PAUSE 0x0809
#define MCI_INFO 0x080A
#define MCI_GETDEVCAPS 0x080B
#define MCI_SPIN 0x080C
#define MCI_SET 0x080D
#define MCI_STEP 0x080E
#define MCI_RECORD 0x080F
#define MCI_SYSINFO 0x0810
#define MCI_BREAK 0x0811
#define MCI_SOUND 0x0812
#define MCI_SAVE 0x0813
#define MCI_STATUS 0x0814
#define MCI_CUE 0x0830
#define MCI_REALIZE 0x0840
#define MCI_WINDOW 0x0841
#define MCI_PUT 0x0842
#define MCI_WHERE 0x0843
#define MCI_FREEZE 0x0844
#define MCI_UNFREEZE 0x0845
#define MCI_LOAD 0x0850
#define MCI_CUT 0x0851
#define MCI_COPY 0x0852
#define MCI_PASTE 0x0853
#define MCI_UPDATE 0x0854
#define MCI_RESUME 0x0855
#define MCI_DELETE 0x0856

#define MCI_ALL_DEVICE_ID 0xFFFF

// ---- Flags common to all commands -------------------------------------------------------

#define MCI_NOTIFY 0x00000001L
#define MCI_WAIT 0x00000002L
#define MCI_FROM 0x00000004L
#define MCI_TO 0x00000008L
#define MCI_TRACK 0x00000010L

// Notification: MM_MCINOTIFY is posted to the dwCallback window with wParam one of the
// MCI_NOTIFY_ codes and LOWORD(lParam) the device id.
#define MM_MCINOTIFY 0x03B9
#define MCI_NOTIFY_SUCCESSFUL 0x0001
#define MCI_NOTIFY_SUPERSEDED 0x0002
#define MCI_NOTIFY_ABORTED 0x0004
#define MCI_NOTIFY_FAILURE 0x0008

// ---- MCI_OPEN ----------------------------------------------------------------------------

#define MCI_OPEN_SHAREABLE 0x00000100L
#define MCI_OPEN_ELEMENT 0x00000200L
#define MCI_OPEN_ALIAS 0x00000400L
#define MCI_OPEN_ELEMENT_ID 0x00000800L
#define MCI_OPEN_TYPE_ID 0x00001000L
#define MCI_OPEN_TYPE 0x00002000L

// ---- MCI_GETDEVCAPS -----------------------------------------------------------------------

#define MCI_GETDEVCAPS_ITEM 0x00000100L

#define MCI_GETDEVCAPS_CAN_RECORD 0x00000001L
#define MCI_GETDEVCAPS_HAS_AUDIO 0x00000002L
#define MCI_GETDEVCAPS_HAS_VIDEO 0x00000003L
#define MCI_GETDEVCAPS_DEVICE_TYPE 0x00000004L
#define MCI_GETDEVCAPS_USES_FILES 0x00000005L
#define MCI_GETDEVCAPS_COMPOUND_DEVICE 0x00000006L
#define MCI_GETDEVCAPS_CAN_EJECT 0x00000007L
#define MCI_GETDEVCAPS_CAN_PLAY 0x00000008L
#define MCI_GETDEVCAPS_CAN_SAVE 0x00000009L

// Device types reported by MCI_GETDEVCAPS_DEVICE_TYPE.
#define MCI_DEVTYPE_VCR 513
#define MCI_DEVTYPE_VIDEODISC 514
#define MCI_DEVTYPE_OVERLAY 515
#define MCI_DEVTYPE_CD_AUDIO 516
#define MCI_DEVTYPE_DAT 517
#define MCI_DEVTYPE_SCANNER 518
#define MCI_DEVTYPE_ANIMATION 519
#define MCI_DEVTYPE_DIGITAL_VIDEO 520
#define MCI_DEVTYPE_OTHER 521
#define MCI_DEVTYPE_WAVEFORM_AUDIO 522
#define MCI_DEVTYPE_SEQUENCER 523

// ---- MCI_INFO ------------------------------------------------------------------------------

#define MCI_INFO_PRODUCT 0x00000100L
#define MCI_INFO_FILE 0x00000200L
// The driver's version text ("1.05"); answered by the ReelMagic driver.
#define MCI_INFO_VERSION 0x00000400L

// ---- MCI_SET --------------------------------------------------------------------------------

#define MCI_SET_DOOR_OPEN 0x00000100L
#define MCI_SET_DOOR_CLOSED 0x00000200L
#define MCI_SET_TIME_FORMAT 0x00000400L
#define MCI_SET_AUDIO 0x00000800L
#define MCI_SET_VIDEO 0x00001000L
#define MCI_SET_ON 0x00002000L
#define MCI_SET_OFF 0x00004000L

#define MCI_SET_AUDIO_ALL 0x00000000L
#define MCI_SET_AUDIO_LEFT 0x00000001L
#define MCI_SET_AUDIO_RIGHT 0x00000002L

#define MCI_FORMAT_MILLISECONDS 0
#define MCI_FORMAT_HMS 1
#define MCI_FORMAT_MSF 2
#define MCI_FORMAT_FRAMES 3
#define MCI_FORMAT_SMPTE_24 4
#define MCI_FORMAT_SMPTE_25 5
#define MCI_FORMAT_SMPTE_30 6
#define MCI_FORMAT_SMPTE_30DROP 7
#define MCI_FORMAT_BYTES 8
#define MCI_FORMAT_SAMPLES 9
#define MCI_FORMAT_TMSF 10

// ---- MCI_STATUS -------------------------------------------------------------------------------

#define MCI_STATUS_ITEM 0x00000100L
#define MCI_STATUS_START 0x00000200L

#define MCI_STATUS_LENGTH 0x00000001L
#define MCI_STATUS_POSITION 0x00000002L
#define MCI_STATUS_NUMBER_OF_TRACKS 0x00000003L
#define MCI_STATUS_MODE 0x00000004L
#define MCI_STATUS_MEDIA_PRESENT 0x00000005L
#define MCI_STATUS_TIME_FORMAT 0x00000006L
#define MCI_STATUS_READY 0x00000007L
#define MCI_STATUS_CURRENT_TRACK 0x00000008L

#define MCI_STRING_OFFSET 512
#define MCI_MODE_NOT_READY (MCI_STRING_OFFSET + 12)
#define MCI_MODE_STOP (MCI_STRING_OFFSET + 13)
#define MCI_MODE_PLAY (MCI_STRING_OFFSET + 14)
#define MCI_MODE_RECORD (MCI_STRING_OFFSET + 15)
#define MCI_MODE_SEEK (MCI_STRING_OFFSET + 16)
#define MCI_MODE_PAUSE (MCI_STRING_OFFSET + 17)
#define MCI_MODE_OPEN (MCI_STRING_OFFSET + 18)

// ---- MCI_SEEK -----------------------------------------------------------------------------------

#define MCI_SEEK_TO_START 0x00000100L
#define MCI_SEEK_TO_END 0x00000200L

// ---- MCI_LOAD -----------------------------------------------------------------------------------

#define MCI_LOAD_FILE 0x00000100L

// ---- Animation and overlay commands: MCI_WINDOW, MCI_PUT, MCI_WHERE
// ------------------------------

#define MCI_ANIM_WINDOW_HWND 0x00010000L
#define MCI_ANIM_WINDOW_STATE 0x00040000L
#define MCI_ANIM_WINDOW_TEXT 0x00080000L
#define MCI_ANIM_WINDOW_ENABLE_STRETCH 0x00100000L
#define MCI_ANIM_WINDOW_DISABLE_STRETCH 0x00200000L
#define MCI_ANIM_WINDOW_DEFAULT 0x00000000L // hWnd value: the device's own window
// This platform's own: how a stretched picture fills its destination. KEEP_ASPECT (the
// default) keeps the clip's display aspect ratio, non-square pixels counted, centred with
// black bars; FILL stretches it over the whole destination; CROP keeps the ratio and
// covers the whole destination, the picture's middle shown and the sides that stick out
// cut off.
#define MCI_ANIM_WINDOW_KEEP_ASPECT 0x01000000L
#define MCI_ANIM_WINDOW_FILL 0x02000000L
#define MCI_ANIM_WINDOW_CROP 0x04000000L

#define MCI_ANIM_RECT 0x00010000L
#define MCI_ANIM_PUT_SOURCE 0x00020000L
#define MCI_ANIM_PUT_DESTINATION 0x00040000L

#define MCI_ANIM_WHERE_SOURCE 0x00020000L
#define MCI_ANIM_WHERE_DESTINATION 0x00040000L

#define MCI_ANIM_STATUS_HWND 0x00004001L

// ---- Parameter blocks ---------------------------------------------------------------------------
// dwCallback holds the window that receives MM_MCINOTIFY (a 16-bit handle).

struct MCI_GENERIC_PARMS {
    DWORD dwCallback;
};
using LPMCI_GENERIC_PARMS = MCI_GENERIC_PARMS*;

struct MCI_OPEN_PARMS {
    DWORD dwCallback;
    UINT wDeviceID; // out: the id of the opened device
    UINT wReserved0;
    LPCSTR lpstrDeviceType;  // with MCI_OPEN_TYPE: "avivideo", "ReelMagic", ...
    LPCSTR lpstrElementName; // with MCI_OPEN_ELEMENT: the file (a DOS path)
    LPCSTR lpstrAlias;       // with MCI_OPEN_ALIAS
};
using LPMCI_OPEN_PARMS = MCI_OPEN_PARMS*;

struct MCI_PLAY_PARMS {
    DWORD dwCallback;
    DWORD dwFrom; // with MCI_FROM, in the device's time format
    DWORD dwTo;   // with MCI_TO
};
using LPMCI_PLAY_PARMS = MCI_PLAY_PARMS*;

struct MCI_SEEK_PARMS {
    DWORD dwCallback;
    DWORD dwTo;
};
using LPMCI_SEEK_PARMS = MCI_SEEK_PARMS*;

struct MCI_STATUS_PARMS {
    DWORD dwCallback;
    DWORD dwReturn;
    DWORD dwItem;
    DWORD dwTrack;
};
using LPMCI_STATUS_PARMS = MCI_STATUS_PARMS*;

struct MCI_INFO_PARMS {
    DWORD dwCallback;
    LPSTR lpstrReturn;
    DWORD dwRetSize;
};
using LPMCI_INFO_PARMS = MCI_INFO_PARMS*;

struct MCI_GETDEVCAPS_PARMS {
    DWORD dwCallback;
    DWORD dwReturn;
    DWORD dwItem;
};
using LPMCI_GETDEVCAPS_PARMS = MCI_GETDEVCAPS_PARMS*;

struct MCI_SET_PARMS {
    DWORD dwCallback;
    DWORD dwTimeFormat;
    DWORD dwAudio;
};
using LPMCI_SET_PARMS = MCI_SET_PARMS*;

struct MCI_LOAD_PARMS {
    DWORD dwCallback;
    LPCSTR lpfilename;
};
using LPMCI_LOAD_PARMS = MCI_LOAD_PARMS*;

// MCI_WINDOW: the window the video is drawn into (MCI_ANIM_WINDOW_HWND), its show state
// (MCI_ANIM_WINDOW_STATE, an SW_ value) and caption (MCI_ANIM_WINDOW_TEXT).
struct MCI_ANIM_WINDOW_PARMS {
    DWORD dwCallback;
    HWND hWnd;
    UINT wReserved1;
    UINT nCmdShow;
    UINT wReserved2;
    LPCSTR lpstrText;
};
using LPMCI_ANIM_WINDOW_PARMS = MCI_ANIM_WINDOW_PARMS*;

// MCI_PUT and MCI_WHERE: a rectangle given as left, top, right, bottom. The source is
// the part of the frame shown (MCI_WHERE source: the clip's own size); the destination
// is where it goes, in client coordinates of the device's window.
struct MCI_ANIM_RECT_PARMS {
    DWORD dwCallback;
    RECT rc;
};
using LPMCI_ANIM_RECT_PARMS = MCI_ANIM_RECT_PARMS*;

// ---- Errors -------------------------------------------------------------------------------------

#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_KEYWORD (MCIERR_BASE + 3)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_OUT_OF_MEMORY (MCIERR_BASE + 8)
#define MCIERR_DEVICE_OPEN (MCIERR_BASE + 9)
#define MCIERR_CANNOT_LOAD_DRIVER (MCIERR_BASE + 10)
#define MCIERR_MISSING_COMMAND_STRING (MCIERR_BASE + 11)
#define MCIERR_PARAM_OVERFLOW (MCIERR_BASE + 12)
#define MCIERR_MISSING_STRING_ARGUMENT (MCIERR_BASE + 13)
#define MCIERR_BAD_INTEGER (MCIERR_BASE + 14)
#define MCIERR_PARSER_INTERNAL (MCIERR_BASE + 15)
#define MCIERR_DRIVER_INTERNAL (MCIERR_BASE + 16)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_INTERNAL (MCIERR_BASE + 21)
#define MCIERR_DRIVER (MCIERR_BASE + 22)
#define MCIERR_CANNOT_USE_ALL (MCIERR_BASE + 23)
#define MCIERR_MULTIPLE (MCIERR_BASE + 24)
#define MCIERR_EXTENSION_NOT_FOUND (MCIERR_BASE + 25)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_FLAGS_NOT_COMPATIBLE (MCIERR_BASE + 28)
#define MCIERR_FILE_NOT_SAVED (MCIERR_BASE + 30)
#define MCIERR_DEVICE_TYPE_REQUIRED (MCIERR_BASE + 31)
#define MCIERR_DEVICE_LOCKED (MCIERR_BASE + 32)
#define MCIERR_DUPLICATE_ALIAS (MCIERR_BASE + 33)
#define MCIERR_BAD_CONSTANT (MCIERR_BASE + 34)
#define MCIERR_MUST_USE_SHAREABLE (MCIERR_BASE + 35)
#define MCIERR_MISSING_DEVICE_NAME (MCIERR_BASE + 36)
#define MCIERR_BAD_TIME_FORMAT (MCIERR_BASE + 37)
#define MCIERR_NO_CLOSING_QUOTE (MCIERR_BASE + 38)
#define MCIERR_DUPLICATE_FLAGS (MCIERR_BASE + 39)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)
#define MCIERR_NULL_PARAMETER_BLOCK (MCIERR_BASE + 41)
#define MCIERR_UNNAMED_RESOURCE (MCIERR_BASE + 42)
#define MCIERR_NEW_REQUIRES_ALIAS (MCIERR_BASE + 43)
#define MCIERR_NOTIFY_ON_AUTO_OPEN (MCIERR_BASE + 44)
#define MCIERR_NO_ELEMENT_ALLOWED (MCIERR_BASE + 45)
#define MCIERR_NONAPPLICABLE_FUNCTION (MCIERR_BASE + 46)
#define MCIERR_ILLEGAL_FOR_AUTO_OPEN (MCIERR_BASE + 47)
#define MCIERR_FILENAME_REQUIRED (MCIERR_BASE + 48)
#define MCIERR_EXTRA_CHARACTERS (MCIERR_BASE + 49)
#define MCIERR_DEVICE_NOT_INSTALLED (MCIERR_BASE + 50)
#define MCIERR_GET_CD (MCIERR_BASE + 51)
#define MCIERR_SET_CD (MCIERR_BASE + 52)
#define MCIERR_SET_DRIVE (MCIERR_BASE + 53)
#define MCIERR_DEVICE_LENGTH (MCIERR_BASE + 54)
#define MCIERR_DEVICE_ORD_LENGTH (MCIERR_BASE + 55)
#define MCIERR_NO_INTEGER (MCIERR_BASE + 56)
