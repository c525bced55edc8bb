#pragma once

#include "store/KeptFile.h"
#include "store/LargePages.h"

#include <QtGlobal>

#include <memory>
#include <vector>

// One kept value a slot, for one field. Read in place from the kept file that held it while the
// store's slots are the ones the file was written for, so that opening copies nothing and the
// system may let go of the pages no question reads; held in memory once a slot is added.
// Another program may change the file meanwhile: see KeptFile.
class KeptList {
public:
    KeptList() = default;
    explicit KeptList(UnsetList<quint64> values) : own_(std::move(values)) {}
    // `count` values at `values`, which `file` keeps readable while any list holds it.
    KeptList(std::shared_ptr<const KeptFile> file, const quint64 *values, size_t count)
        : file_(std::move(file)), mapped_(values), mappedCount_(count)
    {
    }

    bool empty() const { return size() == 0; }
    size_t size() const { return file_ ? mappedCount_ : own_.size(); }
    const quint64 *data() const { return file_ ? mapped_ : own_.data(); }
    quint64 operator[](size_t slot) const { return data()[slot]; }
    // Whether the values are read in place from a file.
    bool inPlace() const { return file_ != nullptr; }
    // The file the values are read from, null for a list held in memory.
    const KeptFile *file() const { return file_.get(); }
    // A mapped list is copied into memory first; when its file changed meanwhile the copy is not
    // trusted, and the list is left empty, to be made again from the texts.
    void push_back(quint64 value);
    // After a pass that read it whole: the system may take back the pages of a list read in
    // place, which are read from the file again when next reached. Nothing for a list held in
    // memory.
    void release() const;
    // After a pass that read it here and there: the pages it reached are let go of, unless the
    // list was brought in whole for passes that read much of it.
    void releaseReached() const;
    // Before a pass that reads much of it: a list read in place is brought in whole, once until
    // it is released.
    void readIn() const;

private:
    std::shared_ptr<const KeptFile> file_;
    const quint64 *mapped_ = nullptr;
    size_t mappedCount_ = 0;
    UnsetList<quint64> own_;
    mutable bool resident_ = false; // brought in whole since it was mapped or last released
};
