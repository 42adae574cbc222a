/*
 * hv_board - stand-in boards on the IP network, for tests.
 *
 *   hv_board [options] --board ADDR[/SN] [--board ADDR[/SN] ...]
 *
 *   --board ADDR[/SN]     a board answering on ADDR:PORT (SN: its serial
 *                         number, default 1000 + its index)
 *   --boards FIRST COUNT  COUNT boards on FIRST, FIRST+1, ... (same SN rule)
 *   --port N              the boards' port (default 60000)
 *   --multicast IFNAME    also listen to the group 224.0.2.11 on IFNAME: its
 *                         requests go to every board whose address is on
 *                         IFNAME (repeatable, one per interface)
 *   --status CMD=VALUE    knobs for every board; CMD a number (0x03) or "all"
 *   --len CMD=LENGTH
 *   --silent CMD
 *   --late CMD=MS
 *   --record FILE         append one line per datagram received
 *   --ready FILE          create FILE once every board's socket is bound
 *   --duration MS         exit after MS (default: until SIGTERM or SIGINT)
 *
 * Exit status: 0 after a stop, 1 when a board's address cannot be bound or
 * the group cannot be joined, 2 on a usage error.
 */
#define _POSIX_C_SOURCE 200809L

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "board_multicast.h"
#include "board_server.h"

#define KNOBS_MAX 64

typedef struct knob {
    char kind; /* 's' status, 'l' length, 'q' silent, 'd' late */
    int command;
    int value;
} knob;

static volatile sig_atomic_t stop_flag;

static void on_signal(int sig)
{
    (void)sig;
    stop_flag = 1;
}

static int usage(const char *why)
{
    fprintf(stderr, "hv_board: %s\nusage: hv_board [--port N] [--record FILE] [--ready FILE] "
                    "[--duration MS] [--multicast IFNAME] [--status CMD=V] [--len CMD=N] [--silent CMD] "
                    "[--late CMD=MS] --board ADDR[/SN]... | --boards FIRST COUNT\n", why);
    return 2;
}

static int parse_command(const char *text, int *command)
{
    char *end;
    long v;

    if (strcmp(text, "all") == 0) {
        *command = BOARD_ALL_COMMANDS;
        return 0;
    }
    v = strtol(text, &end, 0);
    if (end == text || *end || v < 0 || v > 255)
        return -1;
    *command = (int)v;
    return 0;
}

static int parse_knob(char kind, const char *text, knob *k)
{
    char command[16];
    const char *eq = strchr(text, '=');
    size_t n = eq ? (size_t)(eq - text) : strlen(text);

    if (n == 0 || n >= sizeof command)
        return -1;
    memcpy(command, text, n);
    command[n] = '\0';
    k->kind = kind;
    if (parse_command(command, &k->command) != 0)
        return -1;
    if (kind == 'q') {
        k->value = 1;
        return eq ? -1 : 0;
    }
    if (!eq)
        return -1;
    k->value = atoi(eq + 1);
    return 0;
}

static void apply(board_model *b, const knob *k)
{
    switch (k->kind) {
    case 's': board_set_status(b, k->command, k->value); break;
    case 'l': board_set_answer_len(b, k->command, k->value); break;
    case 'q': board_set_silent(b, k->command, 1); break;
    case 'd': board_set_late(b, k->command, k->value); break;
    default: break;
    }
}

static char knob_kind(const char *option)
{
    if (strcmp(option, "--status") == 0)
        return 's';
    if (strcmp(option, "--len") == 0)
        return 'l';
    if (strcmp(option, "--silent") == 0)
        return 'q';
    if (strcmp(option, "--late") == 0)
        return 'd';
    return 0;
}

/* Options with one value that do not make boards. */
static int is_setting(const char *option)
{
    return knob_kind(option) || strcmp(option, "--port") == 0 || strcmp(option, "--record") == 0
           || strcmp(option, "--ready") == 0 || strcmp(option, "--duration") == 0
           || strcmp(option, "--multicast") == 0;
}

static int add_board(board_server *srv, uint32_t ip, int port, uint32_t sn)
{
    if (board_server_add(srv, ip, (uint16_t)port, NULL, sn) < 0) {
        fprintf(stderr, "hv_board: cannot bind %u.%u.%u.%u:%d\n", ip >> 24, ip >> 16 & 255, ip >> 8 & 255,
                ip & 255, port);
        return -1;
    }
    return 0;
}

static uint32_t next_sn(const board_server *srv)
{
    return 1000u + (uint32_t)board_server_count(srv);
}

static int run(board_server *srv, int argc, char **argv)
{
    knob knobs[KNOBS_MAX];
    int knob_count = 0;
    const char *ready = NULL;
    long duration = -1;
    int port = HV_PORT;
    int i, k;

    /* settings first: the boards below are bound with them */
    for (i = 1; i < argc; ++i) {
        if (!is_setting(argv[i]))
            continue;
        if (i + 1 >= argc)
            return usage("missing value");
        if (strcmp(argv[i], "--port") == 0) {
            port = atoi(argv[i + 1]);
        } else if (strcmp(argv[i], "--record") == 0) {
            if (board_server_record(srv, argv[i + 1]) != 0)
                return usage("cannot open the record file");
        } else if (strcmp(argv[i], "--ready") == 0) {
            ready = argv[i + 1];
        } else if (strcmp(argv[i], "--duration") == 0) {
            duration = atol(argv[i + 1]);
        } else if (strcmp(argv[i], "--multicast") == 0) {
            /* joined once the boards are bound, below */
        } else {
            if (knob_count == KNOBS_MAX || parse_knob(knob_kind(argv[i]), argv[i + 1], &knobs[knob_count]) != 0)
                return usage("bad knob");
            ++knob_count;
        }
        ++i;
    }
    for (i = 1; i < argc; ++i) {
        if (is_setting(argv[i])) {
            ++i;
        } else if (strcmp(argv[i], "--board") == 0 && i + 1 < argc) {
            char addr[64];
            const char *text = argv[++i];
            const char *slash = strchr(text, '/');
            size_t n = slash ? (size_t)(slash - text) : strlen(text);
            uint32_t ip;

            if (n >= sizeof addr)
                return usage("bad address");
            memcpy(addr, text, n);
            addr[n] = '\0';
            if (board_parse_ip(addr, &ip) != 0)
                return usage("bad address");
            if (add_board(srv, ip, port, slash ? (uint32_t)strtoul(slash + 1, NULL, 0) : next_sn(srv)) != 0)
                return 1;
        } else if (strcmp(argv[i], "--boards") == 0 && i + 2 < argc) {
            uint32_t first;
            int count = atoi(argv[i + 2]);

            if (board_parse_ip(argv[i + 1], &first) != 0 || count <= 0)
                return usage("bad --boards");
            for (k = 0; k < count; ++k)
                if (add_board(srv, first + (uint32_t)k, port, next_sn(srv)) != 0)
                    return 1;
            i += 2;
        } else {
            return usage("unknown argument");
        }
    }
    if (board_server_count(srv) == 0)
        return usage("no board");
    for (k = 0; k < board_server_count(srv); ++k)
        for (i = 0; i < knob_count; ++i)
            apply(board_server_model(srv, k), &knobs[i]);
    for (i = 1; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "--multicast") != 0)
            continue;
        if (board_server_join(srv, argv[i + 1], (uint16_t)port) != 0) {
            fprintf(stderr, "hv_board: cannot join %s on %s\n", BOARD_GROUP, argv[i + 1]);
            return 1;
        }
        ++i;
    }

    signal(SIGTERM, on_signal);
    signal(SIGINT, on_signal);
    if (ready) {
        FILE *f = fopen(ready, "w");

        if (f)
            fclose(f);
    }
    if (duration >= 0) {
        struct timespec start, now;

        clock_gettime(CLOCK_MONOTONIC, &start);
        while (!stop_flag) {
            long elapsed;

            clock_gettime(CLOCK_MONOTONIC, &now);
            elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
            if (elapsed >= duration)
                break;
            board_server_poll(srv, (int)(duration - elapsed < 100 ? duration - elapsed : 100));
        }
    } else {
        board_server_run(srv, &stop_flag);
    }
    return 0;
}

int main(int argc, char **argv)
{
    board_server *srv = board_server_new();
    int code;

    if (!srv)
        return 1;
    code = run(srv, argc, argv);
    board_server_free(srv);
    return code;
}
