#include "disc/OpenImage.h"

#include "disc/DriveDisc.h"
#include "disc/ImageDisc.h"

namespace qorv {

std::shared_ptr<Disc> OpenImageDisc(const std::string& path, std::string& reason)
{
    if (ImageDisc::isSheet(path))
        return ImageDisc::open(path, reason);
    return DriveDisc::openImage(path, reason);
}

} // namespace qorv
