// Whether a file is a PVCS archive by its contents, for the files of a
// directory named as input.
#ifndef PVCS_PVCS_SNIFF_H
#define PVCS_PVCS_SNIFF_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Reads up to n bytes at offset at into buf; returns how many it read.
using pvcs_head_reader = std::function<std::size_t(std::uint64_t at, unsigned char *buf, std::size_t n)>;

// The first records of a file of that size have types the reader takes
// and lengths that end inside the file: up to its end, or three records.
bool pvcs_framing_holds(const pvcs_head_reader &read, std::uint64_t size);

// The file is a regular file that can be read and whose first records are
// those of a PVCS archive.
bool pvcs_is_archive(const std::string &path);

#endif
