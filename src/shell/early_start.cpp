/*
 * Starts a thread that initialises fontconfig, then the client library; a shared future tells
 * wait_for_font_configuration when the fonts are ready.
 */
#include "early_start.h"

#include "server_nodes.h"

#include <fontconfig/fontconfig.h>
#include <future>

namespace {

std::shared_future<void> font_configuration_read;

} // namespace

EarlyStart::EarlyStart() {
    std::promise<void> fonts;
    font_configuration_read = fonts.get_future().share();
    work_ = std::thread([fonts = std::move(fonts)]() mutable {
        FcInit();
        // This is set before the library setup, so waiting for fonts never waits for the library.
        fonts.set_value();
        init_client_library();
    });
}

EarlyStart::~EarlyStart() {
    work_.join();
}

void wait_for_font_configuration() {
    if (font_configuration_read.valid()) font_configuration_read.wait();
}
