#pragma once

#include "common/SystemFile.h"

#include <QString>
#include <QtGlobal>

// A side file read where it lies (mapped), for as long as lists read from it live. Another program
// may cut it short or write into it meanwhile: a read past its new end finds zeros instead of
// ending the program, and changed() tells that what the mapping shows may no longer be what was
// checked, so that nothing read from it is trusted any longer. A file replaced by rename is no
// change: the mapping keeps the old one.
class KeptFile {
public:
    // Maps `name`, read whole at once (every byte is checked before use), when it is a plain file
    // of at least `least` bytes; else the object is empty.
    KeptFile(const QString &name, qint64 least);
    ~KeptFile();
    KeptFile(const KeptFile &) = delete;
    KeptFile &operator=(const KeptFile &) = delete;

    const uchar *data() const { return mapping_.data(); }
    qint64 size() const { return qint64(mapping_.size()); }
    // Whether a read faulted, or the file was written, cut or grown since it was mapped; once
    // true it stays so. One thread at a time.
    bool changed() const;
    // Lets the system take the pages back from this process; a later read finds them in the
    // file again.
    void release() const;

private:
    SystemFile::Descriptor file_;
    SystemFile::Mapping mapping_; // unmapped before the file closes
    int guard_ = -1;              // the mapping's place among those the fault handler knows
    // What the file was when mapped; a rename over it or a link to it moves its change time on
    // (with its number of links) and is taken in.
    mutable SystemFile::Status identity_;
    mutable bool changed_ = false;
};
