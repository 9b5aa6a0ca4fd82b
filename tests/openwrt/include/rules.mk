# Stand-in for the firmware build's rules.mk: only what the recipe uses.
INCLUDE_DIR ?= $(TOPDIR)
INSTALL_DIR := install -d -m0755
INSTALL_BIN := install -m0755
INSTALL_DATA := install -m0644
CP := cp -fpR
