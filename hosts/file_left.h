// What a Save left of the file it was given, told apart from the Save's status.
#pragma once

namespace kelvane {

// What a Save left of the file, whatever its status says.
enum class FileLeft {
    asItWas,   // untouched, or its old bytes put back and read back
    replaced,  // it holds the new bytes: read back when the status is ok; otherwise the new file
               // took its place but could not be read back as written
    torn,      // written over in part: the journal beside it holds the old bytes, and the next
               // Read or Save puts them back
};

}  // namespace kelvane
