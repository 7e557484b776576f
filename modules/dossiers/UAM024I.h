#pragma once
// "Documents": every document of the store filed with a follow-up or a
// contact, the file type's icon in place of its extension, the store's total
// size under the list; a row opens its follow-up or its contact card.

#include "core/framework/UMainLstData.h"

class QLabel;

class TFAM024I : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM024I(QWidget* parent = nullptr);
    ~TFAM024I() override;

    void SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                  bool DoRefreshData) override;
    void btDetailClick() override;
    // The documents belong to no one type: the type combo stays hidden.
    void ApplyModules() override;

    // The bytes of every file under the folder and its subfolders; -1 when
    // the folder does not exist.
    static qint64 folderSize(const QString& path);
    // " " + the size in megabytes rounded to the nearest (a half to the even
    // one) + " Mo"; a missing folder shows " 0 Mo".
    static QString sizeText(qint64 bytes);
    // What opening a row of the link's kind does: 2 the follow-up, 1 the
    // contact card, anything else nothing.
    enum class Opens { Nothing, FollowUp, ContactCard };
    static Opens opensFor(int linkDoc);

    QLabel* lbSize;
};
