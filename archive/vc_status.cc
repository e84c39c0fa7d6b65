#include "archive/vc_status.h"

#include "archive/vc_instance.h"

#include <cstring>
#include <iterator>

namespace {

struct status_text {
    int code;
    const char *text;
};

// Code 232 has the same wording in the table, so the text alone does not tell that code from an
// unlisted one.
constexpr const char *kUnknownStatus = "Total catastrophe..";

// Codes 22 and 23 are absent: their texts are those of the codec stream
// that failed, kept in the caller's instance.
constexpr status_text kTexts[] = {
    {0, "Success"},
    {1, "Files have differences"},
    {2, "Diff failed"},
    {3, "Files have no differences"},
    {4, "Buffer too small for result"},
    {5, "Done all items in list"},
    {6, "SHARE is not loaded, and is required for EZQ RCS"},
    {7, "Invalid archive handle"},
    {8, "Invalid VC library caller"},
    {9, "All instance slots in VC library in use"},
    {10, "Too many files are open"},
    {11, "Cannot determine current working directory"},
    {12, "Internal buffer length exceeded"},
    {13, "Cannot make archive name"},
    {14, "Archive does not exist"},
    {15, "Not a version control file"},
    {16, "PVCS archive"},
    {17, "SCCS archive"},
    {18, "Compressed EZQ RCS archive"},
    {19, "Encrypted EZQ RCS file"},
    {20, "Compressed encrypted EZQ RCS archive"},
    {21, "Incorrect password"},
    {24, "File is wrong format (text/binary)"},
    {25, "Checkout requires readonly"},
    {26, "Not open for write"},
    {27, "Invalid line in configuration file"},
    {28, "Invalid line in configuration options"},
    {29, "Cannot overwrite config option"},
    {30, "Parameter not supported"},
    {31, "Parse error in archive file"},
    {32, "Archive header corrupted"},
    {33, "Delta record is corrupted"},
    {34, "A revision is corrupted"},
    {35, "Symbol already exists"},
    {36, "Symbol does not exist"},
    {37, "Symbol longer than allowed"},
    {38, "Access name already exists"},
    {39, "Empty access list"},
    {40, "Access name does not exist"},
    {41, "No permission for requested operation"},
    {42, "This revision is not locked"},
    {43, "This revision is already locked"},
    {44, "Someone else has this revision locked"},
    {45, "You have another revision locked"},
    {46, "Cannot lock promoted revision"},
    {47, "Revision already exists"},
    {48, "Revision does not exist"},
    {49, "Invalid information request"},
    {50, "Revision number out of range"},
    {51, "Cannot parse revision number"},
    {52, "Revision has branches"},
    {53, "No branch to revision"},
    {54, "Syntactically invalid token"},
    {55, "Cannot lock, file changed by someone else"},
    {56, "Invalid argument"},
    {57, "Invalid keyword expansion in working file"},
    {58, "Cannot determine working file name"},
    {59, "Not an EZQ RCS Project file"},
    {60, "Invalid Project handle"},
    {61, "Not a member of this EZQ RCS Project"},
    {62, "Already a member of this EZQ RCS Project"},
    {63, "Member of EZQ RCS Project missing revision"},
    {64, "Working EZQ RCS Project file is different revision"},
    {65, "Cannot modify member included from sub project"},
    {66, "A member of that name already exists"},
    {67, "No dependencies for this member"},
    {68, "EZQ RCS Project sandbox missing masterproject= setting"},
    {69, "Invalid Project Sandbox handle"},
    {70, "Not an EZQ Project Sandbox file"},
    {71, "Authenticated userid cannot be changed"},
    {72, "Cannot determine member source language"},
    {73, "File is not a Borland .prj project file"},
    {74, "Option not defined"},
    {75, "Added files to project"},
    {76, "You are not on the access list for this archive"},
    {77, "Cannot add a project to its own journal"},
    {78, "Gzipped EZQ RCS archive"},
    {79, "Gzipped encrypted EZQ RCS archive"},
    {80, "Unzipping error"},
    {81, "Zipping error"},
    {201, "VC LIB cannot allocate local memory"},
    {202, "Cannot create archive directory"},
    {203, "Cannot open archive"},
    {204, "Cannot lock file"},
    {205, "Cannot open tempfile"},
    {206, "Cannot create tempfile"},
    {207, "Cannot open working file"},
    {208, "Cannot open configuration file"},
    {209, "Cannot rename archive file"},
    {210, "Archive not accessible"},
    {211, "Archive seek error"},
    {212, "Archive read error"},
    {213, "Archive write error"},
    {214, "Temporary file write error"},
    {215, "Temporary file read error"},
    {216, "Work file read error"},
    {217, "Work file write error"},
    {218, "Scanned unexpected end-of-file"},
    {219, "Error writing EZQ RCS Project file"},
    {220, "Cannot open EZQ RCS Project file"},
    {221, "Error not known"},
    {223, "Cannot access file to be checked in"},
    {224, "Invalid promotion state change"},
    {225, "Invalid promotion list"},
    {226, "Cannot create output file"},
    {227, "Cannot open Borland-style turboc.cfg file"},
    {228, "Cannot write project log"},
    {229, "Cannot write use-dependency cache file"},
    {230, "Cannot open file"},
    {232, "Total catastrophe.."},
};

const char *text_of(int code)
{
    if (code == kVcDecompressError || code == kVcCompressError)
        return vc_caller_codec_error(code);
    for (const status_text &entry : kTexts)
        if (entry.code == code)
            return entry.text;
    return kUnknownStatus;
}

} // namespace

int vc_status_text(int code, char *buf, std::size_t size)
{
    if (!buf || size == 0)
        return kVcInvalidArgument;
    const char *text = text_of(code);
    std::size_t length = std::strlen(text);
    if (length < size) {
        std::memcpy(buf, text, length + 1);
        return kVcSuccess;
    }
    std::memcpy(buf, text, size - 1);
    buf[size - 1] = '\0';
    return kVcBufferTooSmall;
}
