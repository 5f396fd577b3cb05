#include "platform/MakeHost.h"

#include "platform/web/BrowserPage.h"
#include "platform/web/WebDevice.h"

namespace rootfind::platform {

// A page is always the console: the host of the page, whatever the run.
Host makeHost() {
    return web::webHost(std::make_unique<web::BrowserPage>());
}

}  // namespace rootfind::platform
