// What the file source needs of the operating system beyond the file
// services that strings and arrays use; kept here until the system object's
// file services are joined to the streams.
#pragma once

// True when the path names a regular file that can be opened for reading
// and holds no bytes: the file services refuse such a file, but a stream
// copies it as the nothing it holds.
bool DSIsEmptyFile(const char16_t* path);
