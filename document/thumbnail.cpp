/*
 * Keeps a camera and a shared picture for an entity, counting its use of the picture with AddUse
 * and ReleaseUse so the picture can be shared. Serialize has the base entity go first, then the
 * camera, then the picture. Reading throws away a picture with no content. Writing in the 3000
 * format stores the camera in its old form and writes the picture as it is; otherwise an empty
 * picture is written as null. Clearing the picture through SetImage posts a notification.
 */
#include "document/thumbnail.h"

#include <utility>

#include "document/dib.h"
#include "document/settingsmessages.h"
#include "document/versionmap.h"
#include "foundation/notificationcenter.h"
#include "foundation/versioninfo.h"
#include "platform/archive.h"

IMPLEMENT_SERIAL(CThumbnail, CEntity, VERSIONABLE_SCHEMA | 1)

CThumbnail::CThumbnail()
{
    m_camera.SetViewFromDirection(CPoint3d(0.0, 0.0, 1.0), CVector3d(0.0, 0.0, 1.0), CVector3d(0.0, 1.0, 0.0), 0.0,
                                  0.0, true, 30.0, 1.0);
}

CThumbnail::CThumbnail(const CThumbnail& other) : CEntity(other), m_camera(other.m_camera)
{
}

CThumbnail::~CThumbnail()
{
    DropImage();
}

CEntity* CThumbnail::Clone() const
{
    return new CThumbnail(*this);
}

int CThumbnail::GetTypeId() const
{
    return kTypeThumbnail;
}

void CThumbnail::Erase()
{
    DropImage();
    CEntity::Erase();
}

void CThumbnail::SwapData(CEntity& other)
{
    CEntity::SwapData(other);
    auto& thumbnail = dynamic_cast<CThumbnail&>(other);
    std::swap(m_camera, thumbnail.m_camera);
    // After the cameras are swapped, neither side keeps a picture, and only this one posts the
    // cleared notification.
    thumbnail.DropImage();
    SetImage(nullptr);
}

void CThumbnail::SetCamera(const CCamera& camera)
{
    RecordChange(true);
    m_camera = camera;
}

void CThumbnail::DropImage()
{
    if (m_image != nullptr) {
        CDib* const image = std::exchange(m_image, nullptr);
        (void)image->ReleaseUse();
    }
}

void CThumbnail::ReleaseImageWhenClosed(CArchive& ar)
{
    // The pointer is cleared now, but the use is handed to the archive to give up when it closes.
    ReleaseUseWhenClosed(ar, std::exchange(m_image, nullptr));
}

void CThumbnail::SetImage(CDib* image)
{
    // The use is added before the old one is dropped, so setting the same picture again never lets
    // its count fall to zero: 1 becomes 2, then 1.
    if (image != nullptr) {
        image->AddUse();
    }
    DropImage();
    m_image = image;
    if (image == nullptr) {
        GetNotificationCenter().Post(kThumbnailClearedNotification, this);
    }
}

void CThumbnail::Serialize(CArchive& ar)
{
    CEntity::Serialize(ar);
    if (ar.IsLoading()) {
        Read(ar);
    } else {
        Write(ar);
    }
}

void CThumbnail::Read(CArchive& ar)
{
    const int version = GetLoadedClassVersion(RUNTIME_CLASS(CThumbnail));
    ReadCamera(ar, version == 0, m_camera);
    CDib* image = nullptr;
    // This is the archive's count before the read, so IsMadeAfter can tell whether this read
    // created the picture.
    const UINT known = ar.GetMapCount();
    ArchiveReadDib(ar, image);
    if (image != nullptr && !image->HasContent()) {
        // The archive may hand the same picture to a later reference. One an earlier
        // record read (a watermark's) is left to that record, which may hold it.
        if (ar.IsMadeAfter(image, known)) {
            ar.DeleteWhenClosed(image);
        }
        image = nullptr;
    }
    DropImage();
    if (image != nullptr) {
        image->AddUse();
        m_image = image;
    }
}

void CThumbnail::Write(CArchive& ar)
{
    if (GetSaveFormat() == kSaveFormat3000) {
        m_camera.WriteOldForm(ar);
        ar.WriteObject(m_image);
        return;
    }
    ar.WriteObject(&m_camera);
    ar.WriteObject(m_image != nullptr && m_image->HasContent() ? m_image : nullptr);
}

int CThumbnail::CheckValidity(int mode, CValidityResultMap* results)
{
    int result = kValiditySound;
    // When this returns true, result already holds the answer.
    if (StartValidityCheck(this, RUNTIME_CLASS(CThumbnail), results, result)) {
        return result;
    }
    const int base = CEntity::CheckValidity(mode, results);
    // The checks stop at the first failure, and a failure from the base is passed on unchanged.
    if (base != kValiditySound) {
        return SetCheckResult(base, results);
    }
    if (!m_camera.IsValid()) {
        AppendSettingsMessage(kMsgBadThumbnailCamera, GetEntityLabel(this));
        return SetCheckResult(kValidityStale, results);
    }
    if (m_image != nullptr && !m_image->IsValid()) {
        AppendSettingsMessage(kMsgBadThumbnailImage, GetEntityLabel(this));
        return SetCheckResult(kValidityStale, results);
    }
    return kValiditySound;
}

CObject* CreateThumbnail()
{
    return CThumbnail::CreateObject();
}
