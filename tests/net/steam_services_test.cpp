// The Steam services against the loopback Steam: nothing without Steam, the
// player's identity, lobbies made, joined and left (the old one left first),
// seats and lobby data written only when they change, and joins through the
// fake's callbacks as the session uses them.

#include "net/steam_services.h"

#include "fake_steam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bkn::steam_services_test {

using test::FakeSteamEndpoint;
using test::FakeSteamHub;

// The two ids must differ, since owner and member checks tell the accounts apart by them. In the
// test of joining another account's lobby, kOwnId is the host and kOtherId the client.
constexpr uint64_t kOwnId   = 76561198000000001ull;
constexpr uint64_t kOtherId = 76561198000000002ull;

std::string text(uint64_t value) { return std::to_string(value); }

// The own account active, in a lobby of its own with room for `members`.
struct InLobby {
    // Must stay declared before own, whose initializer calls hub.add: members are built in
    // declaration order.
    FakeSteamHub       hub;
    FakeSteamEndpoint& own = hub.add(kOwnId, "Own Name");
    uint64_t           lobby = 0;

    // Creating only asks; the lobby id is there once the callbacks have run. The reset at the end
    // clears the create from the counts and the trail, so a test sees only the calls it makes
    // itself.
    explicit InLobby(int32_t members = 2) {
        hub.activate(own);
        steamCreateLobby(members);
        hub.runCallbacks();
        lobby = steamLobbyId();
        EXPECT_NE(lobby, 0u);
        own.resetCalls();
    }
};

// ---------------------------------------------------------------------------
// Without Steam
// ---------------------------------------------------------------------------

TEST(SteamServices, WithoutSteamEveryServiceDoesNothing) {
    EXPECT_FALSE(steamAvailable());
    EXPECT_EQ(steamPersonaName(), "");
    EXPECT_EQ(steamUserId(), 0u);
    EXPECT_EQ(steamStatusText(), "Steam isn't set up yet");

    FakeSteamHub       hub;
    FakeSteamEndpoint& own = hub.add(kOwnId, "Own");
    setSteamApi(&own);  // the calls are there, but Steam is not available
    // Planted by hand, so that the invite, joinable and data calls below can't stop merely for
    // want of a lobby: it has to be the missing Steam that stops them.
    steamServicesState().lobbyId    = 5;
    steamServicesState().lobbyOwner = 6;
    steamCreateLobby(4);
    steamJoinLobby(7);
    steamInviteFriends();
    steamSetJoinable(false);
    steamSetSeats(6);
    steamSetLobbyData("map", "Isles");
    EXPECT_EQ(steamPersonaName(), "");
    EXPECT_EQ(steamUserId(), 0u);
    EXPECT_EQ(own.calls.total(), 0);
    // Creating and joining leave a held lobby first, but not when Steam is unavailable, so the
    // planted id is still here.
    EXPECT_EQ(steamLobbyId(), 5u);
    // Neither the 4 asked of create nor the 6 asked of seats was stored.
    EXPECT_EQ(steamServicesState().lobbyMembers, 2);

    // Leaving forgets the lobby all the same.
    steamLeaveLobby();
    EXPECT_EQ(own.calls.total(), 0);
    EXPECT_EQ(steamLobbyId(), 0u);
    EXPECT_EQ(steamLobbyOwner(), 0u);
}

TEST(SteamServices, TheStandInAnswersEmpty) {
    setSteamApi(nullptr);
    SteamApi& api = steamApi();
    EXPECT_EQ(api.userId(), 0u);
    EXPECT_EQ(api.personaName(), "");
    // Zero is no call at all: createCall and joinCall use the same value for nothing pending.
    EXPECT_EQ(api.createLobby(kSteamLobbyPublic, 4), 0u);
    EXPECT_EQ(api.joinLobby(9), 0u);
    EXPECT_EQ(api.lobbyData(9, "map"), "");
    std::vector<SteamMessage> messages;
    EXPECT_EQ(api.receiveMessagesOnChannel(0, 32, messages), 0);
    EXPECT_TRUE(messages.empty());
    SteamSessionInfo info;
    EXPECT_EQ(api.sessionConnectionInfo(9, info), 0);
}

// ---------------------------------------------------------------------------
// Identity and lobbies
// ---------------------------------------------------------------------------

TEST(SteamServices, ReadsThePlayersIdentity) {
    FakeSteamHub       hub;
    FakeSteamEndpoint& own = hub.add(kOwnId, "Own Name");
    // Makes this account the one that the free steam functions act for and whose state they read.
    hub.activate(own);
    EXPECT_TRUE(steamAvailable());
    EXPECT_EQ(steamPersonaName(), "Own Name");
    EXPECT_EQ(steamUserId(), kOwnId);
}

// The count is held to 1 through 8: 0 and -5 become 1, 3 and 8 pass unchanged, 12 becomes 8.
TEST(SteamServices, CreatesAPublicLobbyWithTheCountClamped) {
    const struct Case {
        int32_t asked;
        int32_t members;
    } cases[] = {{0, 1}, {-5, 1}, {3, 3}, {8, 8}, {12, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // A new hub for each case: a lobby still held from the case before would put a leave ahead
        // of the create in the trail.
        FakeSteamHub       hub;
        FakeSteamEndpoint& own = hub.add(kOwnId, "Own");
        hub.activate(own);
        steamServicesState().errorText = "an old failure";
        steamCreateLobby(c.asked);
        // The trail holds the lobby type, then the member count after clamping, so asking for 12
        // gives "create 2 8".
        EXPECT_EQ(own.lobbyTrail, std::vector<std::string>{"create 2 " + std::to_string(c.members)});
        EXPECT_EQ(steamServicesState().lobbyMembers, c.members);
        // Between the ask and the callbacks the pending call is set, the old error is already gone
        // and there is no lobby id yet.
        EXPECT_NE(steamServicesState().createCall, 0u);
        EXPECT_EQ(steamErrorText(), "");
        EXPECT_EQ(steamLobbyId(), 0u);

        hub.runCallbacks();
        // Fatal on failure, because hub.lobby() gives null for an id it doesn't know and its
        // result is dereferenced below.
        ASSERT_NE(steamLobbyId(), 0u);
        EXPECT_EQ(steamLobbyOwner(), kOwnId);
        EXPECT_EQ(steamServicesState().createCall, 0u);
        EXPECT_EQ(hub.lobby(steamLobbyId())->memberLimit, c.members);
    }
}

TEST(SteamServices, LeavesTheLobbyBeforeMakingOrJoiningAnother) {
    const struct Case {
        const char* name;
        bool        join;
    } cases[] = {{"making", false}, {"joining", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InLobby in(4);
        // Made straight in the hub for the other account, so it adds nothing to the own account's
        // trail.
        const uint64_t other = in.hub.makeLobby(in.hub.add(kOtherId, "Other"), 8);
        steamServicesState().errorText = "an old failure";
        if (c.join) steamJoinLobby(other);
        else steamCreateLobby(5);
        const std::string asked = c.join ? "join " + text(other) : "create 2 5";
        // The order matters as much as the calls: the leave names the old lobby and comes before
        // the new ask.
        EXPECT_EQ(in.own.lobbyTrail, (std::vector<std::string>{"leave " + text(in.lobby), asked}));
        EXPECT_EQ(steamLobbyId(), 0u);
        EXPECT_EQ(steamLobbyOwner(), 0u);
        EXPECT_EQ(steamErrorText(), "");
        // Exactly one of the two calls is pending, the one matching what was asked.
        EXPECT_EQ(steamServicesState().createCall != 0, !c.join);
        EXPECT_EQ(steamServicesState().joinCall != 0, c.join);
        EXPECT_EQ(in.hub.lobby(in.lobby), nullptr);  // its only member left
    }
}

TEST(SteamServices, MakingALobbyOutsideOneLeavesNothing) {
    FakeSteamHub       hub;
    FakeSteamEndpoint& own = hub.add(kOwnId, "Own");
    hub.activate(own);
    // No lobby 42 was made, which doesn't matter here: the callbacks never run, so only the asking
    // is tested.
    steamJoinLobby(42);
    EXPECT_EQ(own.lobbyTrail, std::vector<std::string>{"join 42"});
    // Asking again while the first ask is pending leaves nothing either: no lobby was entered.
    steamCreateLobby(2);
    EXPECT_EQ(own.lobbyTrail, (std::vector<std::string>{"join 42", "create 2 2"}));
    // The newer ask replaces the pending join, whose call is forgotten.
    EXPECT_EQ(steamServicesState().joinCall, 0u);
}

TEST(SteamServices, LeavingALobby) {
    InLobby in;
    // Unlike creating or joining, leaving doesn't clear the error text.
    steamServicesState().errorText = "kept";
    steamLeaveLobby();
    EXPECT_EQ(in.own.lobbyTrail, std::vector<std::string>{"leave " + text(in.lobby)});
    EXPECT_EQ(steamLobbyId(), 0u);
    EXPECT_EQ(steamLobbyOwner(), 0u);
    EXPECT_EQ(steamServicesState().createCall, 0u);
    EXPECT_EQ(steamServicesState().joinCall, 0u);
    EXPECT_EQ(steamErrorText(), "kept");
    // Out of a lobby: no call.
    steamLeaveLobby();
    steamInviteFriends();
    steamSetJoinable(true);
    steamSetLobbyData("map", "Isles");
    steamSetSeats(5);
    // The one call is the first leave. The counts aren't reset in between, so a call from any of
    // the five functions above would show here.
    EXPECT_EQ(in.own.calls.total(), 1);
}

TEST(SteamServices, InvitesAndSetsJoinableInALobby) {
    InLobby in;
    steamInviteFriends();
    steamSetJoinable(false);
    // Invites are recorded apart from the trail, which is why the trail below holds only the
    // joinable call.
    EXPECT_EQ(in.own.invitedTo, std::vector<uint64_t>{in.lobby});
    EXPECT_EQ(in.own.lobbyTrail, std::vector<std::string>{"joinable " + text(in.lobby) + " 0"});
    EXPECT_FALSE(in.hub.lobby(in.lobby)->joinable);
}

// The steps build on each other, starting from 2 seats. The comparison is made after clamping:
// once 12 has set 8, asking for 12, 20 or 8 again changes nothing.
TEST(SteamServices, SetsSeatsClampedAndOnlyWhenTheyChange) {
    InLobby in(2);
    const std::string lobby = text(in.lobby);
    const struct Step {
        int32_t                  count;
        std::vector<std::string> trail;  // the calls this step makes
        int32_t                  limit;  // the lobby's member limit afterwards
    } steps[] = {
        {0, {"limit " + lobby + " 1", "set " + lobby + " seats=1"}, 1},
        {12, {"limit " + lobby + " 8", "set " + lobby + " seats=8"}, 8},
        {12, {}, 8},
        {20, {}, 8},
        {8, {}, 8},
        {2, {"limit " + lobby + " 2", "set " + lobby + " seats=2"}, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.count);
        in.own.resetCalls();
        steamSetSeats(step.count);
        EXPECT_EQ(in.own.lobbyTrail, step.trail);
        if (step.trail.empty()) {
            // Reading lobby data leaves no trail entry, so the total is checked as well: an
            // unchanged count returns before asking Steam anything.
            EXPECT_EQ(in.own.calls.total(), 0);
        }
        EXPECT_EQ(in.hub.lobby(in.lobby)->memberLimit, step.limit);
        EXPECT_EQ(steamServicesState().lobbyMembers, step.limit);
    }
    // "seats" already right: only the member limit is set.
    in.hub.lobby(in.lobby)->data["seats"] = "5";
    in.own.resetCalls();
    // The last step left 2 seats, so 5 is a change and the limit is set. The one read then finds
    // "5" already in the data, and the write is skipped.
    steamSetSeats(5);
    EXPECT_EQ(in.own.lobbyTrail, std::vector<std::string>{"limit " + lobby + " 5"});
    EXPECT_EQ(in.own.calls.lobbyData, 1);
}

// Each call reads the current value first and writes only if it differs. Four calls thus make four
// reads but three writes, the second "Isles" being the one skipped.
TEST(SteamServices, WritesLobbyDataOnlyWhenItDiffers) {
    InLobby in;
    steamSetLobbyData("map", "Isles");
    steamSetLobbyData("map", "Isles");
    steamSetLobbyData("version", "1.2");
    steamSetLobbyData("map", "Delta");
    const std::string lobby = text(in.lobby);
    EXPECT_EQ(in.own.lobbyTrail, (std::vector<std::string>{"set " + lobby + " map=Isles", "set " + lobby + " version=1.2",
                                                           "set " + lobby + " map=Delta"}));
    EXPECT_EQ(in.own.calls.lobbyData, 4);
}

// ---------------------------------------------------------------------------
// Joining through the fake, as a session does
// ---------------------------------------------------------------------------

TEST(SteamServices, JoiningAnotherAccountsLobby) {
    FakeSteamHub       hub;
    FakeSteamEndpoint& host   = hub.add(kOwnId, "Host");
    FakeSteamEndpoint& client = hub.add(kOtherId, "Client");
    hub.activate(host);
    steamCreateLobby(4);
    hub.runCallbacks();
    const uint64_t lobby = steamLobbyId();
    steamSetLobbyData("map", "Isles");
    steamSetLobbyData("version", "b1");
    // Differs from the 4 the lobby was made with, so the client's list must show the later value.
    steamSetSeats(3);
    hub.runCallbacks();  // the lobby list comes again with the data

    // Each account has its own services state; activating the client swaps it in and leaves the
    // host's as it was.
    hub.activate(client);
    EXPECT_EQ(steamLobbyId(), 0u);  // the client's own state
    ASSERT_EQ(steamLobbies().size(), 1u);
    // A reference into the list, so it is read in full before the join and the next callbacks.
    const SteamLobbyEntry& listed = steamLobbies()[0];
    EXPECT_EQ(listed.lobby, lobby);
    EXPECT_EQ(listed.hostName, "Host");
    EXPECT_EQ(listed.map, "Isles");
    // The entry's build is filled from the lobby data stored under "version".
    EXPECT_EQ(listed.build, "b1");
    EXPECT_EQ(listed.players, 1);
    EXPECT_EQ(listed.seats, 3);
    steamJoinLobby(lobby);
    EXPECT_EQ(steamLobbyOwner(), 0u);  // not entered until the callbacks run
    hub.runCallbacks();
    EXPECT_EQ(steamLobbyId(), lobby);
    EXPECT_EQ(steamLobbyOwner(), kOwnId);
    // Members stand in the order they entered, the owner first.
    EXPECT_EQ(hub.lobby(lobby)->members, (std::vector<uint64_t>{kOwnId, kOtherId}));

    hub.activate(host);
    EXPECT_EQ(steamLobbyId(), lobby);
    EXPECT_EQ(steamLobbyOwner(), kOwnId);
    // Reads the client's state while the host is the active account.
    EXPECT_EQ(hub.servicesOf(client).lobbyOwner, kOwnId);
}

TEST(SteamServices, JoiningALobbyOwnedByTheOwnAccount) {
    FakeSteamHub       hub;
    FakeSteamEndpoint& own   = hub.add(kOwnId, "Own");
    // Made in the hub rather than through steamCreateLobby, so the services have to learn of the
    // lobby and its owner from the join.
    const uint64_t     lobby = hub.makeLobby(own, 4, {{"map", "Isles"}});
    hub.activate(own);
    steamJoinLobby(lobby);
    hub.runCallbacks();
    EXPECT_EQ(steamLobbyId(), lobby);
    EXPECT_EQ(steamLobbyOwner(), steamUserId());
}

TEST(SteamServices, AFailedCreateOrJoinLeavesItsErrorText) {
    const struct Case {
        const char* name;
        bool        create;
        bool        gone, closed, full;
        std::string scripted;
        std::string error;
    } cases[] = {
        {"a create refused", true, false, false, false, "Steam couldn't make the lobby.",
         "Steam couldn't make the lobby."},
        {"a join refused", false, false, false, false, "No way in.", "No way in."},
        {"a lobby gone", false, true, false, false, "", "The lobby is gone."},
        {"a lobby closed", false, false, true, false, "", "The lobby is closed."},
        {"a lobby full", false, false, false, true, "", "The lobby is full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSteamHub       hub;
        FakeSteamEndpoint& own   = hub.add(kOwnId, "Own");
        FakeSteamEndpoint& other = hub.add(kOtherId, "Other");
        // With a limit of 1 the owner takes the only place, which makes the lobby full.
        const uint64_t     lobby = hub.makeLobby(other, c.full ? 1 : 4);
        hub.lobby(lobby)->joinable = !c.closed;
        hub.activate(own);
        if (c.create) {
            own.failNextCreate = c.scripted;
            steamCreateLobby(2);
        } else {
            own.failNextJoin = c.scripted;
            // One past the only lobby's id names a lobby the hub doesn't have.
            steamJoinLobby(c.gone ? lobby + 1 : lobby);
        }
        // The refusal arrives here, as a success would: it sets the error text and clears the
        // pending call, leaving the account outside any lobby.
        hub.runCallbacks();
        EXPECT_EQ(steamErrorText(), c.error);
        EXPECT_EQ(steamLobbyId(), 0u);
        EXPECT_EQ(steamServicesState().createCall, 0u);
        EXPECT_EQ(steamServicesState().joinCall, 0u);
    }
}

}  // namespace bkn::steam_services_test
