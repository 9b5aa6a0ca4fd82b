/* Platform table, platform parameters, model predicates and identity texts. */
#ifndef ZELT_PLATFORM_H
#define ZELT_PLATFORM_H

#include "zelt/api.h"

ZELT_BEGIN_DECLS

/*
 * One row per hardware platform. The fields are in table order; the comment
 * of each gives the parameter index get_platform_param() and
 * get_platform_port_index() reach it by. Texts are NUL-padded. The fronthaul
 * VAPs (33-35) precede the backhaul VAPs (30-32) in memory.
 */
struct platform_info {
	char lan_ifnames[256];          /* 0  LAN bridge member interfaces */
	char lan_ifnames_bond[256];     /* 1  the same while WAN bonding is on */
	char guest_lan_vlans[256];      /* 2  guest VLAN interfaces of the LAN ports */
	char guest_lan_vlans_bond[256]; /* 3  the same while WAN bonding is on */
	char guest_wan_vlan[128];       /* 4  guest VLAN interface of the WAN port */
	char lan_net_ifnames[128];      /* 5  members of the LAN network interface */
	char lan_net_ifnames_bond[128]; /* 6  the same while WAN bonding is on */
	char wan_bond_members[64];      /* 7  the two WAN aggregation members */
	int unused_8;                   /* 8 */
	int wan_port;                   /* 9  switch port of the WAN port */
	int lan1_port;                  /* 10 switch ports of LAN ports 1-5 */
	int lan2_port;                  /* 11 */
	int lan3_port;                  /* 12 */
	int lan4_port;                  /* 13 */
	int lan5_port;                  /* 14 */
	int lan_port_first;             /* 15 first LAN switch port */
	int lan_port_last;              /* 16 last LAN switch port */
	int lan_mac_count;              /* 17 LAN ports with their own MAC address */
	int lan_port_count;             /* 18 number of LAN ports */
	char wan_ifname[32];            /* 19 WAN interface */
	char lan1_ifname[32];           /* 20 interfaces of LAN ports 1-5 */
	char lan2_ifname[32];           /* 21 */
	char lan3_ifname[32];           /* 22 */
	char lan4_ifname[32];           /* 23 */
	char lan5_ifname[32];           /* 24 */
	char radio1[8];                 /* 25 radio devices */
	char radio2[8];                 /* 26 */
	char radio3[8];                 /* 27 */
	char radio4[8];                 /* 28 */
	char radio5[8];                 /* 29 the 6 GHz radio */
	char fh_vap1[8];                /* 33 fronthaul VAPs */
	char fh_vap2[8];                /* 34 */
	char fh_vap3[8];                /* 35 */
	char bh_vap1[8];                /* 30 backhaul VAPs */
	char bh_vap2[8];                /* 31 */
	char bh_vap3[8];                /* 32 */
	char rt_vap1[16];               /* 36 UCI option whose run-time value is a VAP */
	char rt_vap2[16];               /* 37 */
	char unused_38[8];              /* 38 */
	char rt_vap3[16];               /* 39 */
	char rt_vap4[16];               /* 40 */
	char unused_41[8];              /* 41 */
	char mld1[16];                  /* 42 MLD interfaces */
	char mld2[16];                  /* 43 */
	char mld_opt1[16];              /* 44 wireless MLD options (UCI path tails) */
	char mld_opt2[16];              /* 45 */
	char mld_opt3[16];              /* 46 */
	char mld_opt4[16];              /* 47 */
	char mld_bridge[16];            /* 48 MLD bridge interface */
	char mld_vlan4092[16];          /* 49 its VLAN 4092 interface */
	char mld_vlan4091[16];          /* 50 its VLAN 4091 interface */
	int is_i2c_led;                 /* LEDs driven over I2C */
	int is_6e;                      /* has a 6 GHz radio */
	int is_10g;                     /* has a 10 Gbit/s port */
	int is_wifi7;                   /* Wi-Fi 7 platform */
	int is_penta_band;              /* five radios */
	char board_chip[32];            /* SoC name, the board data folder */
	char radio_chip[32];            /* radio chip name, the radio data folder */
};

/* The three texts of a model's UPnP device description. */
struct platform_upnp {
	char label[256];        /* speed-class label */
	char model_name[256];
	char model_number[256];
};

/* Rows chosen by NVRAM "board_id" (platform) and "hwver" (UPnP). */
ZELT_API extern const struct platform_info g_platform_info[6];
ZELT_API extern const struct platform_upnp g_platform_upnp[6];
/* Holds every value get_platform_param() computes, until its next call. */
ZELT_API extern char str_buf[256];

/* Parameter index (0-51) of the current row: a pointer into the table (read
 * only) for texts, str_buf for computed values (9-14 "%d", 36/37/39/40 the
 * run-time VAP name, 44-47 the wireless UCI option, 51 "wired"); NULL for 8,
 * 15-18 and any index outside 0-51. */
ZELT_API char *get_platform_param(int index);
/* Integer field 8-18 of the current row; 0 for any other index. */
ZELT_API int get_platform_port_index(int index);
/* Text field 0-7 or 19-24 of row 0-5; NULL for other indexes or rows. */
ZELT_API char *get_platform_param_specified_product(int index, int row);
/* Integer field 8-18 of row 0-5; 0 for other indexes or rows. */
ZELT_API int get_platform_port_index_specified_product(int index, int row);
/* Diagnostic dumps to /dev/console of every row or of the current one; 0. */
ZELT_API int iterate_all_platform_variables(void);
ZELT_API int iterate_current_platform_variables(void);
/* Flags of the current row: 1 or 0. */
ZELT_API int get_platform_is_i2c_led(void);
ZELT_API int get_platform_is_6E(void);
ZELT_API int get_platform_is_10G(void);
ZELT_API int get_platform_is_WIFI7(void);
ZELT_API int is_penta_band(void);
/* 0 label, 1 model name, 2 model number of the current model; else NULL. */
ZELT_API char *get_platform_upnp_param(int index);
/* Radio device of a VAP (parameters 30/33 -> 25, 31 -> 27, 34 -> 26) copied
 * into out (8 bytes suffice); returns out, NULL for any other VAP. */
ZELT_API char *convertWifiIfaceToDevice(const char *vap, char *out);

/*
 * Model predicates over NVRAM "hwver": 1 when the model is one of the
 * predicate's list, else 0.
 */
ZELT_API int is_232_413_413v2_Series(void);
ZELT_API int is_233_Series(void);
ZELT_API int is_413v2_Series(void);
ZELT_API int is_423_Series(void);
ZELT_API int is_526_536_326_Series(void);
ZELT_API int is_513_Z13_LAN_Series(void);
ZELT_API int is_413_LAN_Series(void);
ZELT_API int is_624_series(void);
ZELT_API int is5GFullBand(void);
ZELT_API int isNewDefaultIP(void);
ZELT_API int isRestartLANNoNeedReboot(void);
ZELT_API int isDefault5GEHT80(void);
ZELT_API int isSharedPortWANLAN(void);
ZELT_API int isAPSSupportTW(void);
ZELT_API int isDefaultIoTEnable(void);
ZELT_API int isSPF125Above(void);
ZELT_API int isSupportAWSNNG(void);
ZELT_API int isSupportBLE(void);
ZELT_API int isSupportROUTERMANAGE(void);

/* 1 when model is a Wi-Fi 7 satellite-only model. Line feeds in model are
 * replaced by NUL in place first (so "KXD412\n" matches). NULL gives 0. */
ZELT_API int is_wifi7_satellite(char *model);
/* 1 when NVRAM "act_as_base" is "1". */
ZELT_API int be_base(void);
/* 1 when NVRAM "sku_name" is "PR". */
ZELT_API int isPRSku(void);
/* 1 for "sku_name" "RU", or "WW" with "gui_region" "Russian". */
ZELT_API int is_russian_case(void);
/* Writes format into buffer (256 bytes), its %s conversions (up to four, with
 * flags, width and precision) given "5" for the NA/US SKUs and the KXD413,
 * else "2.4": the default mesh backhaul band. Any other conversion, or a NULL
 * format, gives the empty text. Returns buffer (NULL for a NULL buffer). */
ZELT_API char *get_default_BHconnection_type(char *buffer, const char *format);

/* Calibration-data folders, written into the caller's 256-byte buffer, which
 * is returned (NULL for a NULL buffer). The radio argument is not used. */
ZELT_API char *get_board_bdf_path(char *buffer);
ZELT_API char *get_board_regulatory_bdf_path(const char *name, char *buffer);
ZELT_API char *get_wifi_bdf_path(int radio, char *buffer);
ZELT_API char *get_wifi_regulatory_bdf_path(int radio, const char *name, char *buffer);

/* Identity texts, each in its own static buffer until its next call. */
/* "board_id" before its first '_' (31 characters at most; "" when empty). */
ZELT_API char *getBoardID(void);
/* "hwver", 31 characters at most. */
ZELT_API char *getHWVersion(void);
/* "Kivo 11BE Router <hwver> " (trailing space), 63 characters at most. */
ZELT_API char *getProducDescript(void);
/* Language-table version from /www/string_table, also stored in NVRAM
 * "str_tbl_en_ver" and "str_tbl_non_en_ver"; the last version found, or
 * "0.0.0.0_0.0.0.0" when none was ever found. */
ZELT_API char *getStrVersion(void);
/* Default name of a mesh unit into out (65 bytes); returns its kind: 1
 * router, 2 satellite, 3 pro satellite; -1 for a NULL out. */
ZELT_API int getSatDefaultName(const char *model, const char *product, char *out);
/* JSON summary of the platform for the web interface; the caller frees it
 * with free(). Pretty-printed when "config_pretty_format" is "1". NULL when
 * it cannot be built. */
ZELT_API char *getPlatformConfigJSONForGUI(void);

ZELT_END_DECLS

#endif
