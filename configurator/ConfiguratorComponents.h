#pragma once
// The configurator's component types that content bundles name.

// Registers ASP_Configurable, WheelScaler, ZatmaveniOken, MaterialConfigurator, ConfigurableGroup
// and ConfigurableSet with the component registry. Safe to call more than once.
void RegisterConfiguratorComponents();
