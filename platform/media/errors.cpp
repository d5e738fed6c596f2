// mciGetErrorString: the text of each MCIERR_ code.
#include "mmsystem.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns an MCI result code into English text for a caller's buffer. Each ErrorText pairs one code
// with a string literal, and the lookup walks the table of these pairs from the top until a code
// matches. The text is then copied out, cut to the room given, so the caller never holds a pointer
// into the table. Nothing here changes after start-up, so calls need no particular order.
struct ErrorText {
    DWORD code;
    const char* text;
};

// The order of the rows carries no meaning, since the search compares codes one by one and no
// index is derived from them. If two constants had the same value, only the upper row would ever
// be found. Code 0 has a row of its own, so success also yields a text and TRUE. The loop takes
// its bounds from the array, so a new row needs no count to be changed.
const ErrorText kErrors[] = {
    {0, "The specified command was carried out."},
    {MCIERR_INVALID_DEVICE_ID,
     "Invalid MCI device ID. Use the ID returned when opening the MCI device."},
    {MCIERR_UNRECOGNIZED_KEYWORD, "The driver cannot recognize the specified command parameter."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The driver cannot recognize the specified command."},
    {MCIERR_HARDWARE, "There is a problem with your media device."},
    {MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized by MCI."},
    {MCIERR_OUT_OF_MEMORY, "Not enough memory available for this task."},
    {MCIERR_DEVICE_OPEN, "The device name is already being used as an alias by this application."},
    {MCIERR_CANNOT_LOAD_DRIVER, "The specified device driver could not be loaded."},
    {MCIERR_MISSING_COMMAND_STRING, "No command was specified."},
    {MCIERR_PARAM_OVERFLOW, "The output string was too large to fit in the return buffer."},
    {MCIERR_MISSING_STRING_ARGUMENT,
     "The specified command requires a character-string parameter."},
    {MCIERR_BAD_INTEGER, "The specified integer is invalid for this command."},
    {MCIERR_PARSER_INTERNAL, "The device driver returned an invalid return type."},
    {MCIERR_DRIVER_INTERNAL, "There is a problem with the device driver."},
    {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter."},
    {MCIERR_UNSUPPORTED_FUNCTION,
     "The MCI device you are using does not support the specified command."},
    {MCIERR_FILE_NOT_FOUND,
     "Cannot find the specified file. Make sure the path and filename are correct."},
    {MCIERR_DEVICE_NOT_READY, "The device driver is not ready."},
    {MCIERR_INTERNAL, "A problem occurred in initializing MCI."},
    {MCIERR_DRIVER, "There is a problem with the device driver."},
    {MCIERR_CANNOT_USE_ALL, "Cannot use 'all' as the device name with the specified command."},
    {MCIERR_MULTIPLE, "Errors occurred in more than one device."},
    {MCIERR_EXTENSION_NOT_FOUND,
     "Cannot determine the device type from the given filename extension."},
    {MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "The specified parameters cannot be used together."},
    {MCIERR_FILE_NOT_SAVED, "Cannot save the specified file."},
    {MCIERR_DEVICE_TYPE_REQUIRED, "Cannot find the specified device. Make sure it is installed."},
    {MCIERR_DEVICE_LOCKED, "The specified device is now being closed."},
    {MCIERR_DUPLICATE_ALIAS, "The specified alias is already being used in this application."},
    {MCIERR_BAD_CONSTANT, "The specified parameter is invalid for this command."},
    {MCIERR_MUST_USE_SHAREABLE, "The device driver is already in use. Open it as shareable."},
    {MCIERR_MISSING_DEVICE_NAME,
     "The specified command requires an alias, file, driver, or device name."},
    {MCIERR_BAD_TIME_FORMAT, "The specified value for the time format is invalid."},
    {MCIERR_NO_CLOSING_QUOTE,
     "A closing double-quotation mark is missing from the parameter value."},
    {MCIERR_DUPLICATE_FLAGS, "A parameter or value was specified twice."},
    {MCIERR_INVALID_FILE, "The specified file cannot be played on the specified MCI device. The "
                          "file may be corrupt or in the wrong format."},
    {MCIERR_NULL_PARAMETER_BLOCK, "A null parameter block was passed to MCI."},
    {MCIERR_UNNAMED_RESOURCE, "Cannot save an unnamed file. Supply a filename."},
    {MCIERR_NEW_REQUIRES_ALIAS, "You must specify an alias when using the 'new' parameter."},
    {MCIERR_NOTIFY_ON_AUTO_OPEN, "Cannot use the 'notify' flag with auto-opened devices."},
    {MCIERR_NO_ELEMENT_ALLOWED, "Cannot use a filename with the specified device."},
    {MCIERR_NONAPPLICABLE_FUNCTION, "Cannot carry out the commands in the order specified."},
    {MCIERR_ILLEGAL_FOR_AUTO_OPEN,
     "Cannot carry out the specified command on an auto-opened device."},
    {MCIERR_FILENAME_REQUIRED, "The filename is invalid. Make sure the filename is not longer than "
                               "8 characters, followed by a period and an extension."},
    {MCIERR_EXTRA_CHARACTERS,
     "Cannot specify extra characters after a string enclosed in quotation marks."},
    {MCIERR_DEVICE_NOT_INSTALLED, "The specified device is not installed on the system."},
    {MCIERR_GET_CD, "Cannot access the specified file or MCI device."},
    {MCIERR_SET_CD, "Cannot access the specified file or MCI device."},
    {MCIERR_SET_DRIVE, "Cannot access the specified file or MCI device."},
    {MCIERR_DEVICE_LENGTH, "Specify a device or driver name that is less than 79 characters."},
    {MCIERR_DEVICE_ORD_LENGTH, "Specify a device or driver name that is less than 69 characters."},
    {MCIERR_NO_INTEGER, "The specified command requires an integer parameter."},
};

} // namespace

// The return value tells whether the code is known, not whether the text fitted: a text that was
// cut short still gives TRUE. A null buffer or a length of 0 skips the copy but not the search, so
// such a call only tests for a known code.
BOOL mciGetErrorString(DWORD dwError, LPSTR lpstrBuffer, UINT uLength) {
    // Stays null when no row matches; both the copy length and the result below depend on that.
    const char* text = nullptr;
    for (const ErrorText& e : kErrors) {
        if (e.code == dwError) {
            text = e.text;
            break;
        }
    }
    // The length must be tested before uLength - 1 is formed, because UINT is unsigned and 0 - 1
    // would wrap to a huge limit.
    if (lpstrBuffer && uLength > 0) {
        // One byte is kept back for the terminator. With uLength 10, the 25 characters of "No
        // command was specified." are cut to the 9 of "No comman"; with uLength 1, n is 0 and only
        // the terminator is written.
        size_t n = text ? std::min<size_t>(std::strlen(text), uLength - 1) : 0;
        if (n) {
            std::memcpy(lpstrBuffer, text, n);
        }
        // Also reached for an unknown code, where n is 0, so the caller gets an empty string
        // rather than its old buffer contents. The index is at most uLength - 1.
        lpstrBuffer[n] = '\0';
    }
    return text ? TRUE : FALSE;
}
