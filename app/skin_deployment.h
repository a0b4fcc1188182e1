#pragma once

// Our skin library, SkinH_EL.dll: placing it beside the program and handing it a skin.

#include "skinlib/skinh_api.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QLibrary;

namespace quarnel {

// The complete file SkinH_EL.dll as the program carries it.
[[nodiscard]] QByteArrayView skinLibraryImage();

// "无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令“SkinH_AttachRes”"
[[nodiscard]] QString bindingFailureMessage();

// Places the library beside the program when it is missing (SkinDeployment::ensureSkinLibrary),
// then hands skin `skinNumber` to SkinH_AttachRes: a private copy of the blob for skins 1 to 33,
// a null address and length 0 for any other number. The library is bound on first use (the
// file beside the program, else the bare name through the system's search) and stays loaded
// until the program ends. If nothing binds: the fatal-error box with bindingFailureMessage(),
// exit code -1.
void applySkin(std::int32_t skinNumber);

// What applySkin does, for one folder, with a binding of its own. The program has
// one for its own folder; tests make theirs in temporary folders. Without a folder (the
// program's cannot be known) nothing is written, and the library is looked for by its bare
// name alone.
class SkinDeployment final
{
public:
    explicit SkinDeployment(std::optional<QString> folder);
    ~SkinDeployment();
    SkinDeployment(const SkinDeployment &) = delete;
    SkinDeployment &operator=(const SkinDeployment &) = delete;

    // When the folder has no entry named SkinH_EL.dll (a folder of that name counts as one),
    // places the embedded library there whole (see publishNewFile) and makes it hidden. What
    // is there already, or appears meanwhile, is never rewritten, compared or deleted. Shows
    // nothing; when the library cannot be placed, one line on stderr gives the path and the
    // system's error, because the box that follows cannot.
    void ensureSkinLibrary() const;
    void applySkin(std::int32_t skinNumber);

    // SkinH_AttachRes, bound on the first call; null when nothing binds (and then no box).
    [[nodiscard]] skinh::AttachRes attachFunction();

private:
    [[nodiscard]] QString libraryPath() const;

    std::optional<QString> m_folder;
    std::unique_ptr<QLibrary> m_library;
    skinh::AttachRes m_attach = nullptr;
};

} // namespace quarnel
