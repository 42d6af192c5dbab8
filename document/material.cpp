/*
 * Keeps a material's name, colour, optional texture, kind, hue and transparency, and works out
 * from them how it draws. Each setter returns early on an equal value; otherwise it records the
 * change, stores the value and, where the value affects colouring, recolours the texture through
 * UpdateTextureColoring and ColorTexture. Texture ownership rests on m_ownsTexture: while it is
 * set the destructor deletes the texture; once Erase, SetKind, SetTexture, TakeTexture or an
 * old-format read clears it, the texture is ended elsewhere. Reading runs ReadFields and then
 * SettleAfterReading, even when a read throws; writing always puts out the newest field layout.
 */
#include "document/material.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/dib.h"
#include "document/documentcheck.h"
#include "document/materialtalker.h"
#include "document/texture.h"
#include "document/versionmap.h"
#include "drawapi/modelview.h"
#include "foundation/tolerance.h"
#include "platform/archive.h"

// Schema 12 is the newest version; ReadFields branches on the loaded class version to read each
// older layout.
IMPLEMENT_SERIAL(CMaterial, CEntity, VERSIONABLE_SCHEMA | 12)

namespace {

// Two transparencies closer than this count as equal, and a transparency below it counts as none
// at all.
constexpr double kTransparencyTolerance = 0.001;
const CString kAutoNamePrefix = "*";

}  // namespace

CColor GetDefaultMaterialColor()
{
    // SettleAfterReading puts this in place of a colour whose value is 0.
    return CColor(64, 64, 64, 255);
}

CMaterial* CreateMaterial()
{
    return new CMaterial;
}

CString ExpandAutoNamePrefix(const CString& name)
{
    // Only a name whose first character is '*' is changed: that character is replaced by
    // kAutoNamePrefix and the rest is kept.
    if (name.IsEmpty() || name[0] != u'*') {
        return name;
    }
    return kAutoNamePrefix + name.Mid(1);
}

CString StripTrailingDigits(const CString& text)
{
    int end = text.GetLength();
    // Walks back over ASCII digits only: "Brick12" gives "Brick", "12a" stays as it is, and "123"
    // gives an empty string.
    while (end > 0 && text[end - 1] >= u'0' && text[end - 1] <= u'9') {
        --end;
    }
    return text.Left(end);
}

CMaterial::CMaterial() : m_name("<auto>")
{
}

// The copy shares the original's texture pointer; m_ownsTexture is not copied, so the copy keeps
// the value its member initialiser gives.
CMaterial::CMaterial(const CMaterial& other)
    : CEntity(other),
      m_name(other.m_name),
      m_texture(other.m_texture),
      m_color(other.m_color),
      m_useTransparency(other.m_useTransparency),
      m_transparency(other.m_transparency),
      m_hidden(other.m_hidden),
      m_secondName(other.m_secondName),
      m_kind(other.m_kind),
      m_absoluteHue(other.m_absoluteHue),
      m_useCount(other.m_useCount)
{
}

CMaterial::~CMaterial()
{
    // A texture that is no longer owned ends through Erase or a new holder instead, so deleting it
    // here would end it twice.
    if (m_ownsTexture) {
        delete m_texture;
    }
}

void CMaterial::Erase()
{
    if (m_texture != nullptr) {
        // From here the texture ends through its own Erase.
        m_ownsTexture = false;
        m_texture->Erase();
    }
    CEntity::Erase();
}

CEntity* CMaterial::Clone() const
{
    return new CMaterial(*this);
}

int CMaterial::GetTypeId() const
{
    return kTypeMaterial;
}

void CMaterial::SwapData(CEntity& other)
{
    CEntity::SwapData(other);
    auto& material = dynamic_cast<CMaterial&>(other);
    // Whether the textures match is worked out before the swap, because the swap makes the two
    // pointers trade places.
    const bool sameTexture = m_texture == material.m_texture;
    const bool equalTextures =
        sameTexture || (m_texture != nullptr && material.m_texture != nullptr && m_texture->IsEqual(*material.m_texture));
    bool valuesDiffer = m_color != material.m_color || m_kind != material.m_kind ||
                        m_absoluteHue != material.m_absoluteHue || m_useTransparency != material.m_useTransparency;
    std::swap(m_name, material.m_name);
    std::swap(m_texture, material.m_texture);
    std::swap(m_hidden, material.m_hidden);
    std::swap(m_color, material.m_color);
    // The second names trade places only when they differ without regard to case; "Oak" against
    // "OAK" leaves each name where it is.
    if (m_secondName.CompareNoCase(material.m_secondName) != 0) {
        std::swap(m_secondName, material.m_secondName);
        valuesDiffer = true;
    }
    std::swap(m_kind, material.m_kind);
    std::swap(m_absoluteHue, material.m_absoluteHue);
    // Transparencies that differ by less than the tolerance also stay put: 0.3 against 0.3005
    // differs by 0.0005, so no swap happens and nothing counts as changed.
    if (std::fabs(m_transparency - material.m_transparency) >= kTransparencyTolerance) {
        std::swap(m_transparency, material.m_transparency);
        valuesDiffer = true;
    }
    std::swap(m_useTransparency, material.m_useTransparency);
    std::swap(m_useCount, material.m_useCount);
    // The incoming texture is recoloured whenever it is a different texture, is not equal to the
    // old one, or any colouring value differs.
    if (m_texture != nullptr && (!sameTexture || !equalTextures || valuesDiffer)) {
        ColorTexture();
    }
}

void CMaterial::SetName(const CString& name)
{
    if (name == m_name) {
        return;
    }
    RecordChange(true);
    m_name = name;
}

void CMaterial::SetSecondName(const CString& name)
{
    // Case is ignored here, so changing "Wood" to "WOOD" records no change.
    if (name.CompareNoCase(m_secondName) == 0) {
        return;
    }
    RecordChange(true);
    m_secondName = name;
}

void CMaterial::SetColor(CColor color)
{
    if (color == m_color) {
        return;
    }
    RecordChange(true);
    m_color = color;
    UpdateTextureColoring();
}

void CMaterial::SetTransparency(double transparency)
{
    // A NaN compares false here and is stored: the consistency check reports it.
    if (std::fabs(transparency - m_transparency) < kTransparencyTolerance) {
        // A step below the tolerance is ignored: going from 0.5 to 0.5004 records nothing.
        return;
    }
    RecordChange(true);
    m_transparency = transparency;
    UpdateTextureColoring();
}

void CMaterial::SetUseTransparency(bool use)
{
    if (use == m_useTransparency) {
        return;
    }
    RecordChange(true);
    m_useTransparency = use;
    UpdateTextureColoring();
}

void CMaterial::SetHidden(bool hidden)
{
    if (hidden == m_hidden) {
        return;
    }
    RecordChange(true);
    m_hidden = hidden;
}

void CMaterial::SetAbsoluteHue(std::int32_t absoluteHue)
{
    if (absoluteHue == m_absoluteHue) {
        return;
    }
    RecordChange(true);
    m_absoluteHue = absoluteHue;
    UpdateTextureColoring();
}

void CMaterial::SetKind(std::int32_t kind)
{
    if (kind == m_kind) {
        return;
    }
    RecordChange(true);
    m_kind = kind;
    if (m_texture == nullptr) {
        return;
    }
    // Switching to the plain colour kind drops the texture for good. The pointer is cleared before
    // Erase runs, so nothing can reach the erased texture through this material.
    if (kind == kMaterialColor) {
        m_ownsTexture = false;
        std::exchange(m_texture, nullptr)->Erase();
        return;
    }
    ColorTexture();
}

void CMaterial::SetTexture(CTexture* texture)
{
    if (texture == m_texture) {
        return;
    }
    RecordChange(true);
    // The old texture is erased rather than deleted, and ownership is cleared first so the
    // destructor does not free it again.
    if (m_texture != nullptr) {
        m_ownsTexture = false;
        m_texture->Erase();
    }
    m_texture = texture;
    m_ownsTexture = texture != nullptr;
    if (texture != nullptr) {
        texture->SetParent(this);
    }
    UpdateTextureColoring();
}

void CMaterial::UpdateTextureColoring()
{
    // Colouring is reapplied only for the coloured-texture kind or while transparency is on; in
    // any other case the texture is left as it is.
    if (m_texture == nullptr || (m_kind != kMaterialColoredTexture && !m_useTransparency)) {
        return;
    }
    ColorTexture();
}

void CMaterial::ColorTexture()
{
    // The tint is the material colour only for the coloured-texture kind, and a default CColor
    // otherwise. The second argument is true when the absolute hue is 0, and the transparency is
    // passed on only while it is switched on.
    const CColor tint = m_kind == kMaterialColoredTexture ? m_color : CColor();
    m_texture->SetColoring(tint, m_absoluteHue == 0, m_useTransparency ? m_transparency : 0.0);
}

CTexture* CMaterial::TakeTexture()
{
    // The caller takes over the texture; the material neither refers to it nor frees it
    // afterwards.
    m_ownsTexture = false;
    return std::exchange(m_texture, nullptr);
}

CDib* CMaterial::GetTextureImage() const
{
    return m_texture != nullptr ? m_texture->GetImage() : nullptr;
}

bool CMaterial::HasTexturePicture() const
{
    return m_texture != nullptr && m_texture->HasImage();
}

bool CMaterial::IsTextureKind() const
{
    return m_kind == kMaterialTexture || m_kind == kMaterialColoredTexture;
}

CString CMaterial::GetDisplayName() const
{
    return ExpandAutoNamePrefix(m_name);
}

CColor CMaterial::GetColor() const
{
    // A texture-kind material with a picture reports the picture's average colour, not the stored
    // colour.
    return IsTextureKind() && HasTexturePicture() ? m_texture->GetAverageColor() : m_color;
}

void CMaterial::AddUse(bool notify)
{
    RecordChange(true);
    ++m_useCount;
    if (notify) {
        GetMaterialTalker()->Notify(this, kMaterialUseCountChanged);
    }
}

void CMaterial::RemoveUse(bool notify)
{
    RecordChange(true);
    // The use count never goes below 0; extra removals are still recorded as changes.
    if (m_useCount > 0) {
        --m_useCount;
    }
    if (notify) {
        GetMaterialTalker()->Notify(this, kMaterialUseCountChanged);
    }
}

bool CMaterial::IsPlainColor() const
{
    // A texture kind without a picture also counts as plain colour.
    return m_kind == kMaterialColor || !HasTexturePicture();
}

bool CMaterial::IsTextured() const
{
    // A texture kind with a picture still draws as plain colour when the texture does not fit the
    // texture budget.
    return IsTextureKind() && HasTexturePicture() && m_texture->FitsTextureBudget();
}

bool CMaterial::TextureHasAlpha() const
{
    return HasTexturePicture() && m_texture->GetImage()->HasAlpha();
}

bool CMaterial::IsTransparent() const
{
    if (!m_useTransparency) {
        return false;
    }
    return TextureHasAlpha() || m_transparency >= kTransparencyTolerance;
}

bool CMaterial::Blends() const
{
    // IsTransparent less its switch: the picture's alpha is looked up once.
    return TextureHasAlpha() || (m_useTransparency && m_transparency >= kTransparencyTolerance);
}

bool CMaterial::IsOpaque() const
{
    // Transparency that is switched on and at least 0.001 in magnitude settles the answer before
    // the picture or the colour alpha is looked at.
    if (m_useTransparency && std::fabs(m_transparency) >= kTransparencyTolerance) {
        return false;
    }
    if (const CDib* picture = GetTextureImage()) {
        // A picture without alpha counts every pixel as opaque.
        return picture->GetTransparentCount() == 0 &&
               picture->GetOpaqueCount() >= picture->GetWidth() * picture->GetHeight();
    }
    return m_color.GetAlphaByte() == 255;
}

bool CMaterial::IsFullyTransparent() const
{
    if (m_useTransparency && std::fabs(m_transparency - 1.0) < kTransparencyTolerance) {
        return true;
    }
    if (const CDib* picture = GetTextureImage()) {
        const int pixels = picture->GetWidth() * picture->GetHeight();
        // A picture with no pixels is never fully transparent, even though its transparent count
        // of 0 reaches its pixel count of 0.
        return pixels > 0 && picture->GetTransparentCount() >= pixels;
    }
    return m_color.GetAlphaByte() == 0;
}

void CMaterial::ApplyToView(IModelView* view)
{
    if (IsTextured()) {
        m_texture->Bind();
        return;
    }
    // A colour whose value is 0 leaves the view's current colour unchanged.
    if (m_color.GetValue() == 0 || view == nullptr) {
        return;
    }
    view->SetColor(GetViewColor());
}

CColor CMaterial::GetViewColor() const
{
    CColor color = m_color;
    if (m_useTransparency) {
        // Transparency 0 is opaque, as the texture path and the transparency tests have it.
        color.SetAlpha(1.0 - m_transparency);
    }
    return color;
}

void CMaterial::BeginTextureMapping(const double* sPlane, const double* tPlane)
{
    if (IsTextured()) {
        m_texture->BeginTextureMapping(sPlane, tPlane);
    }
}

void CMaterial::EndTextureMapping()
{
    if (IsTextured()) {
        m_texture->EndTextureMapping();
    }
}

void CMaterial::Serialize(CArchive& ar)
{
    // The entity's own data comes before the material record on both reading and writing, so the
    // two calls must stay in this order.
    CEntity::Serialize(ar);
    if (ar.IsLoading()) {
        ReadRecord(ar);
    } else {
        WriteRecord(ar);
    }
}

void CMaterial::ReadRecord(CArchive& ar)
{
    try {
        ReadFields(ar);
    } catch (...) {
        // A record that stops partway may still be kept: a later reference to it, or the
        // layer it is part of, hands it to the model. Settled as a whole record is, it
        // saves what a read of that save gives back.
        SettleAfterReading();
        throw;
    }
    SettleAfterReading();
}

void CMaterial::ReadFields(CArchive& ar)
{
    const int version = GetLoadedClassVersion(RUNTIME_CLASS(CMaterial));
    m_name = ArchiveReadString(ar);
    // Files older than version 3 carry a flag and, when it is set, an integer that is read and
    // thrown away.
    if (version < 3 && ArchiveReadBool(ar)) {
        std::int32_t dropped = 0;
        ar >> dropped;
    }
    if (ArchiveReadBool(ar)) {
        ReadTexture(ar, version);
    }
    if (version >= 2 && version <= 4) {
        // Only versions 2 to 4 store a use count, and a negative count is raised to 0.
        ar >> m_useCount;
        m_useCount = std::max(m_useCount, 0);
    }
    if (version >= 6) {
        m_hidden = ArchiveReadBool(ar);
    }
    if (version >= 7) {
        ar >> m_color;
    }
    if (version >= 8) {
        m_secondName = ArchiveReadString(ar);
    }
    // Files from before version 9 have no stored kind and count as texture kind; the hue and
    // transparency likewise start at 0 when they are absent.
    m_kind = kMaterialTexture;
    if (version >= 9) {
        ar >> m_kind;
    }
    m_absoluteHue = 0;
    if (version >= 10) {
        ar >> m_absoluteHue;
    }
    m_transparency = 0.0;
    if (version >= 11) {
        ar >> m_transparency;
        // As the consistency check repairs it: blending and sorting need a number in range.
        if (!(m_transparency >= -kTransparencyTolerance && m_transparency <= 1.0 + kTransparencyTolerance)) {
            // Any value outside −0.001…1.001 becomes 0.0. For example, 1.5 becomes 0.0, and so
            // does a NaN, because it fails both comparisons.
            m_transparency = 0.0;
        }
    }
    if (version >= 12) {
        m_useTransparency = ArchiveReadBool(ar);
    } else {
        // Files older than version 12 derive the switch from the value: a version-11 transparency
        // of 0.4 switches it on.
        m_useTransparency = std::fabs(m_transparency) >= kTransparencyTolerance;
    }
}

void CMaterial::ReadTexture(CArchive& ar, int version)
{
    if (version >= 4) {
        // From version 4 on, the texture is stored inline. An owned texture is read into again,
        // while one that is not owned is replaced by a new texture, so a texture someone else ends
        // is never overwritten.
        if (m_texture == nullptr || !m_ownsTexture) {
            m_texture = new CTexture;
            m_ownsTexture = true;
            m_texture->SetParent(this);
        }
        m_texture->Serialize(ar);
        return;
    }
    CTexture* texture = nullptr;
    // Older files refer to the texture as an archive object, which may already have been read
    // elsewhere.
    ArchiveReadTexture(ar, texture);
    // A texture is erased with its material; a second holder would erase it twice.
    if (texture != nullptr && texture->GetParent() != nullptr && texture->GetParent() != this) {
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }
    if (m_ownsTexture) {
        delete m_texture;
    }
    // The archive made it and frees it when the read fails; from here on it ends with
    // the material's Erase.
    m_texture = texture;
    m_ownsTexture = false;
    if (texture != nullptr) {
        texture->SetParent(this);
    }
}

void CMaterial::SettleAfterReading()
{
    // A picture that did not decode keeps the kind as stored: the material draws in its
    // colour (IsTextured is false), and a save writes the kind back with the picture.
    if (GetTextureImage() == nullptr) {
        // Without any texture image, the kind becomes plain colour.
        m_kind = kMaterialColor;
    } else if (m_kind == kMaterialTexture && m_texture->GetAverageColor() != m_color && HasTexturePicture() &&
               GetTextureImage()->DecodesWhole()) {
        // Asked last: whether the picture decodes is made sure of by decoding it.
        RecordChange(true);
        m_color = m_texture->GetAverageColor();
    }
    // An all-zero colour value, which files predating the stored colour leave behind, gets the
    // default material colour.
    if (m_color.GetValue() == 0) {
        m_color = GetDefaultMaterialColor();
    }
    UpdateTextureColoring();
}

void CMaterial::WriteRecord(CArchive& ar)
{
    ArchiveWriteString(ar, m_name);
    // The presence flag comes before the inline texture, which matches how ReadFields reads
    // version 4 and later.
    ArchiveWriteBool(ar, m_texture != nullptr);
    if (m_texture != nullptr) {
        m_texture->Serialize(ar);
    }
    ArchiveWriteBool(ar, m_hidden);
    ar << m_color;
    ArchiveWriteString(ar, m_secondName);
    ar << m_kind;
    ar << m_absoluteHue;
    ar << m_transparency;
    ArchiveWriteBool(ar, m_useTransparency);
}

void ArchiveReadMaterial(CArchive& ar, CMaterial*& material)
{
    material = static_cast<CMaterial*>(ar.ReadObject(RUNTIME_CLASS(CMaterial)));
}

bool ArchiveReadFlaggedMaterial(CArchive& ar, CMaterial*& material)
{
    // The record is a 32-bit flag followed, only when the flag is nonzero, by the material
    // reference; on a zero flag the out parameter is left untouched.
    std::int32_t hasMaterial = 0;
    ar >> hasMaterial;
    if (hasMaterial == 0) {
        return false;
    }
    ArchiveReadMaterial(ar, material);
    return true;
}

int CMaterial::CheckValidity(int mode, CValidityResultMap* results)
{
    return RunDocumentCheck(*this, RUNTIME_CLASS(CMaterial), results, [&]() {
        CDocumentCheck check(*this, mode);
        check.Take(CEntity::CheckValidity(mode, results));
        // A texture whose type is not CTexture is reported as broken, and only a texture of the
        // right type is checked in its own right.
        if (m_texture != nullptr && !m_texture->IsKindOf(RUNTIME_CLASS(CTexture))) {
            check.Broken(kMsgMaterialBadTexture, kValidityBroken);
        } else if (m_texture != nullptr) {
            check.Take(m_texture->CheckValidity(mode, results));
        }
        if (m_name.IsEmpty()) {
            check.Broken(kMsgMaterialEmptyName, kValidityStale);
        }
        // An out-of-range or invalid transparency is the one finding here that can be repaired, by
        // setting it to 0.0; a kind outside 0 to 2 or a hue other than 0 or 1 is only reported.
        if (!IsValidDouble(m_transparency) || m_transparency < -0.001 || m_transparency > 1.001) {
            if (check.Repairable(kMsgMaterialTransparency)) {
                m_transparency = 0.0;
            }
        }
        if (m_kind < 0 || m_kind > 2) {
            check.Broken(kMsgMaterialBadKind, kValidityStale);
        }
        if (m_absoluteHue != 0 && m_absoluteHue != 1) {
            check.Broken(kMsgMaterialBadHue, kValidityStale);
        }
        return check.GetSeverity();
    });
}
