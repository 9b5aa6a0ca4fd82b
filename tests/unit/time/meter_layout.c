/* The traffic-meter configuration record as a C program compiled against
 * the public header lays it out. */
#include "zelt/meter.h"

#include <stddef.h>

/* Reports the size and member offsets of the configuration record as a C compiler computes them,
   so that C++ tests can compare them with their own view of the same struct. */
size_t zelt_c_meter_conf_size(void);
size_t zelt_c_meter_conf_offset(int field);

size_t zelt_c_meter_conf_size(void)
{
	return sizeof(struct traffic_meter_conf);
}

size_t zelt_c_meter_conf_offset(int field)
{
	static const size_t offsets[] = {
		offsetof(struct traffic_meter_conf, limit_type),
		offsetof(struct traffic_meter_conf, monthly_limit_mb),
		offsetof(struct traffic_meter_conf, monthly_limit_hours),
		offsetof(struct traffic_meter_conf, restart_hour),
		offsetof(struct traffic_meter_conf, restart_min),
		offsetof(struct traffic_meter_conf, restart_pm),
		offsetof(struct traffic_meter_conf, restart_day),
		offsetof(struct traffic_meter_conf, warning_margin),
		offsetof(struct traffic_meter_conf, warning_state),
	};
	/* An index outside 0 to 8 gives (size_t)-1, which no real member offset can equal. */
	if (field < 0 || field >= (int)(sizeof offsets / sizeof offsets[0]))
		return (size_t)-1;
	return offsets[field];
}
