#pragma once

// Choose what to open: a disc in one of the optical drives, or a DVD folder (or ISO image) on
// a disk. On OK the choice is the last DVD path the Open command opens.

#include <memory>
#include <string>
#include <vector>

#include <QTimer>

#include "ui/SkinDialog.h"

namespace quarn {

class CButtonST;
class IDriveList;
class SkComboBox;
class SkEdit;

// The Browse button's file dialog: where it starts for what the field holds (that folder, the
// one the path lies in, else home), and the path a chosen file stands for (a DVD folder for its
// VIDEO_TS.IFO or a VOB, an image itself).
QString BrowseStartFolder(const QString& typed);
QString DvdPathOfChosenFile(const QString& file);

class COpenDlg : public SkinDialog {
    Q_OBJECT

public:
    // lastPath: the path chosen the time before (the folder field starts with it).
    COpenDlg(IDriveList& drives, const std::string& lastPath, QWidget* parent = nullptr);
    // The path of the last OK.
    const std::string& Chosen() const { return chosen_; }

    void FillDriveList();
    void SetDiscMode(bool disc);
    bool DiscMode() const { return discMode_; }
    void OnOk();
    void Browse();
    // Refills the list when a disc came or went (the dialog does it every 2 seconds).
    void PollDrives();

private:
    std::string chosen_;
    struct Drive {
        std::string device;
        std::string label;
    };

    IDriveList& drives_;
    std::vector<Drive> table_;
    std::vector<int> states_;
    bool discMode_ = true;
    SkComboBox* driveList_;
    SkEdit* folder_;
    CButtonST* discBox_;
    CButtonST* folderBox_;
    CButtonST* reload_;
    CButtonST* browse_;
    QTimer poll_;
};

}  // namespace quarn
