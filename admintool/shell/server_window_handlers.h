#pragma once
// The main window's actions that open the server administration dialogs
// (database properties, user and grant managers), and the properties of the database node: they get the data module,
// the service components with the active connection's account for one use, and the settling of the tool's other
// attachments.

namespace wyn {

class Tdm_wyn_Main;
class TWynStores;
class Twnd_wyn_Main;

class ServerWindowHandlers {
public:
    static void install(Twnd_wyn_Main& window, Tdm_wyn_Main& dataModule, TWynStores& stores);
};

} // namespace wyn
