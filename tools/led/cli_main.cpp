// One main for the LED and thermal commands: each is the library's front end.
#include <zelt_shared.h>

int main(int argc, char **argv)
{
#if defined(ZELT_CLI_ledctrl)
	return ledctrl(argc, argv);
#elif defined(ZELT_CLI_ledcolorctrl)
	return led_color_ctrl(argc, argv);
#elif defined(ZELT_CLI_ledpulsectrl)
	return led_pulse_ctrl(argc, argv);
#else
	return thermalctrl(argc, argv);
#endif
}
