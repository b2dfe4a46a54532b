// The history's tables in the settings store's database, as the store's schema steps
// (GameIdentity::storeSchema): header-only, as every program's identity names them. Steps
// are only ever appended.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> historySchema() {
    // Version 2: games, their answers, and the running totals the figures read.
    return {R"sql(
CREATE TABLE history_games (
    seq INTEGER PRIMARY KEY,
    id INTEGER NOT NULL UNIQUE,
    mode INTEGER NOT NULL,
    level TEXT NOT NULL,
    started_at INTEGER NOT NULL,
    day INTEGER NOT NULL,
    duration_ms INTEGER NOT NULL,
    score INTEGER NOT NULL,
    result INTEGER NOT NULL,
    stars INTEGER NOT NULL);
CREATE INDEX history_games_best ON history_games (mode, score DESC, started_at);
CREATE INDEX history_games_day ON history_games (mode, day, started_at);
CREATE TABLE history_answers (
    game INTEGER NOT NULL,
    n INTEGER NOT NULL,
    command INTEGER NOT NULL,
    type INTEGER NOT NULL,
    difficulty INTEGER NOT NULL,
    outcome INTEGER NOT NULL,
    reaction_ms INTEGER NOT NULL,
    PRIMARY KEY (game, n)) WITHOUT ROWID;
CREATE TABLE history_days (
    mode INTEGER NOT NULL,
    day INTEGER NOT NULL,
    games INTEGER NOT NULL,
    best_score INTEGER NOT NULL,
    PRIMARY KEY (mode, day)) WITHOUT ROWID;
CREATE TABLE history_skills (
    command INTEGER NOT NULL,
    type INTEGER NOT NULL,
    correct INTEGER NOT NULL,
    wrong INTEGER NOT NULL,
    time_up INTEGER NOT NULL,
    PRIMARY KEY (command, type)) WITHOUT ROWID;
CREATE TABLE history_reactions (
    command INTEGER NOT NULL,
    type INTEGER NOT NULL,
    band INTEGER NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY (command, type, band)) WITHOUT ROWID;
)sql"};
}
